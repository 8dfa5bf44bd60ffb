// SPDX-License-Identifier: MIT
// Reads a TMX and a TMJ export with other people's loaders and prints, as
// JSON, what each of them sees: the map's settings and properties, and for
// every layer its name, visibility, properties and each tile's tileset,
// local id and tile properties, as the loader resolves the gid.
//
// Usage: node tiled_loaders.js MODULES_DIR MAP.tmx MAP.tmj
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, tmxName, tmjName] = process.argv.slice(2);

function load(name) {
    try {
        return require(path.join(modules, 'node_modules', name));
    } catch (e) {
        console.error(`tiled_loaders.js: the loader ${name} is not installed in ${modules} ` +
                      `(scripts/install-deps.sh installs it): ${e.message.split('\n')[0]}`);
        process.exit(2);
    }
}

const tmx = load('tmx-parser');
const kayahr = load('@kayahr/tiled');
const Ajv = load('ajv');

function versionOf(name) {
    return JSON.parse(fs.readFileSync(path.join(modules, 'node_modules', name, 'package.json'), 'utf8')).version;
}

// tmx-parser resolves every gid to a Tile of its tileset itself; the
// tileset is found as the one holding that Tile.
function fromTmxParser(done) {
    tmx.parseFile(tmxName, (err, map) => {
        if (err) {
            console.error(`tmx-parser refused ${tmxName}: ${err.message}`);
            process.exit(1);
        }
        const tilesetOf = tile => map.tileSets.find(t => t.tiles[tile.id] === tile);
        done({
            loader: `tmx-parser ${versionOf('tmx-parser')}`,
            orientation: map.orientation,
            width: map.width,
            height: map.height,
            properties: map.properties,
            tilesets: map.tileSets.map(t => t.name),
            layers: map.layers.map(layer => ({
                name: layer.name,
                type: layer.type,
                visible: layer.visible,
                properties: layer.properties,
                tiles: (layer.tiles || []).map(tile => tile === undefined ? null
                    : [tilesetOf(tile).name, tile.id, tile.properties]),
            })),
        });
    });
}

// @kayahr/tiled: the map checked against its JSON schema of Tiled's format,
// the layers decoded by its decodeTileLayer, gids resolved as its types
// describe them (the tileset with the largest firstgid not above the gid).
function fromKayahr() {
    const schema = JSON.parse(fs.readFileSync(
        path.join(path.dirname(require.resolve(path.join(modules, 'node_modules', '@kayahr/tiled'))),
                  '..', 'map.schema.json'), 'utf8'));
    const validate = new Ajv({ strict: false, allErrors: true }).compile(schema);
    const map = JSON.parse(fs.readFileSync(tmjName, 'utf8'));
    const valid = validate(map);
    const errors = valid ? [] : validate.errors.slice(0, 5).map(e => `${e.instancePath} ${e.message}`);
    // The schema is alive: a stagger axis Tiled does not know is refused.
    const rejectsBadStagger = !validate(Object.assign({}, map, { staggeraxis: 'z' }));
    const tilesets = [...map.tilesets].sort((a, b) => a.firstgid - b.firstgid);
    const propertiesOf = list => Object.fromEntries((list || []).map(p => [p.name, p.value]));
    const resolve = gid => {
        if (gid === 0) return null;
        const tileset = tilesets.filter(t => t.firstgid <= gid).pop();
        const id = gid - tileset.firstgid;
        const tile = (tileset.tiles || []).find(t => t.id === id);
        return [tileset.name, id, propertiesOf(tile && tile.properties)];
    };
    return {
        loader: `@kayahr/tiled ${versionOf('@kayahr/tiled')}`,
        schemaErrors: errors,
        rejectsBadStagger,
        orientation: map.orientation,
        staggeraxis: map.staggeraxis,
        staggerindex: map.staggerindex,
        width: map.width,
        height: map.height,
        properties: propertiesOf(map.properties),
        tilesets: map.tilesets.map(t => t.name),
        layers: map.layers.map(layer => ({
            name: layer.name,
            type: layer.type,
            visible: layer.visible,
            properties: propertiesOf(layer.properties),
            tiles: layer.type === 'tilelayer' ? kayahr.decodeTileLayer(layer).data.map(resolve) : [],
        })),
    };
}

fromTmxParser(fromTmx => {
    process.stdout.write(JSON.stringify({ tmx: fromTmx, tmj: fromKayahr() }));
});
