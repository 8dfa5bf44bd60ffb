# SPDX-License-Identifier: MIT
# Included by the install script twice. "before", ahead of the first file:
# notes which of the folders the install fills (MAPEDITOR_INSTALL_FOLDERS
# and the folders of the trees copied whole, MAPEDITOR_COPIED_TREES: pairs
# of destination and source) are missing, with their parents up to the
# prefix. "after", once every file is written: records the files and those
# folders in MAPEDITOR_INSTALL_RECORDS, one record per prefix, merged with
# an earlier install's there; cmake's own manifest names only the latest
# install of the build folder, whatever its prefix.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

if(MAPEDITOR_INSTALL_STEP STREQUAL "before")
  set(candidates)
  foreach(folder ${MAPEDITOR_INSTALL_FOLDERS})
    list(APPEND candidates "${root}/${folder}")
  endforeach()
  set(trees ${MAPEDITOR_COPIED_TREES})
  while(trees)
    list(POP_FRONT trees destination source)
    file(GLOB_RECURSE inside LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
    foreach(name ${inside})
      if(IS_DIRECTORY "${source}/${name}")
        list(APPEND candidates "${root}/${destination}/${name}")
      endif()
    endforeach()
  endwhile()
  get_filename_component(aboveRoot "${root}" DIRECTORY)
  set(MAPEDITOR_MADE_FOLDERS)
  foreach(folder ${candidates})
    while(NOT folder STREQUAL aboveRoot AND NOT IS_DIRECTORY "${folder}")
      list(APPEND MAPEDITOR_MADE_FOLDERS "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  return()
endif()

file(REAL_PATH "${root}" realRoot)
string(SHA1 key "${realRoot}")
set(record "${MAPEDITOR_INSTALL_RECORDS}/${key}.txt")
set(files ${CMAKE_INSTALL_MANIFEST_FILES})
set(folders ${MAPEDITOR_MADE_FOLDERS})
# An earlier install to this prefix: its files that are still there (a
# later version may have dropped one) and the folders it made.
if(EXISTS "${record}")
  file(STRINGS "${record}" lines)
  foreach(line ${lines})
    string(REGEX REPLACE "^[a-z]+ " "" path "${line}")
    if(line MATCHES "^file " AND (EXISTS "${path}" OR IS_SYMLINK "${path}"))
      list(APPEND files "${path}")
    elseif(line MATCHES "^folder " AND IS_DIRECTORY "${path}")
      list(APPEND folders "${path}")
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES files)
list(REMOVE_DUPLICATES folders)
set(text "prefix ${realRoot}\nroot ${root}\n")
foreach(file ${files})
  string(APPEND text "file ${file}\n")
endforeach()
foreach(folder ${folders})
  string(APPEND text "folder ${folder}\n")
endforeach()
file(WRITE "${record}" "${text}")

# The records of prefixes since removed whole (the tests' temporary ones).
file(GLOB records "${MAPEDITOR_INSTALL_RECORDS}/*.txt")
foreach(other ${records})
  file(STRINGS "${other}" first LIMIT_COUNT 1)
  string(REGEX REPLACE "^prefix " "" otherRoot "${first}")
  if(NOT IS_DIRECTORY "${otherRoot}")
    file(REMOVE "${other}")
  endif()
endforeach()
