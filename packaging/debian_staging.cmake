# SPDX-License-Identifier: MIT
# Run by "cpack -G DEB" on the staged tree, before it is packed: what only
# the Debian package wants. CPACK_MAPEDITOR_OVERRIDES names the lintian
# overrides, which only lintian reads, so a plain "cmake --install" leaves
# them out.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
# configure_file, not a copy: the package's files are 0644 whatever the
# source's mode, as lintian wants.
configure_file("${CPACK_MAPEDITOR_OVERRIDES}" "${usr}/share/lintian/overrides/mapeditor" COPYONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The compiler's version notes (.comment) are of no use at run time; Debian's
# dh_strip removes them from every program and library, and so does this.
file(GLOB programs "${usr}/bin/*" "${usr}/libexec/mapeditor/*")
foreach(program ${programs})
  file(READ "${program}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND objcopy --remove-section=.comment "${program}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy --remove-section=.comment ${program} failed")
    endif()
  endif()
endforeach()
