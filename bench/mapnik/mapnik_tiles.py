#!/usr/bin/python3
"""Renders the synthetic city's tiles with Mapnik, the peer renderer of our
vector engine, and times them.

The data is what our map reader decodes of the city (GeoJSON written by
city-geojson, per zoom level the features and the straight segments of the
named lines), the style is our own: it mirrors the built-in render theme's
classes at each zoom level 12 to 17 (land use, water, buildings with their
outline, road casings and cores by class, street names with a halo along
each straight segment that holds them whole, as ours sets them, captions of
places and points of interest with their symbols, house numbers), with the
theme's colours, sizes and zoom ranges, line widths growing by 1.5 per level
from zoom 12 as ours do.

Each zoom level's tiles are rendered once untimed, then timed one by one on
one thread, and on all cores (one process per core, each with its own map,
the tiles dealt out in turn). Writes mapnik.json: per zoom level the median
and 95th percentile milliseconds per tile on one thread (on the clock, and the
median of the thread's processor time), the medians per tile with all cores
busy and the tiles per second that makes, the peak memory of the process
rendering on one thread and the sum of the peaks of the processes rendering
on all cores; and a PNG of the sample tile of each zoom level.
"""

import argparse
import json
import multiprocessing
import os
import resource
import statistics
import sys
import time

import mapnik

ORIGIN_SHIFT = 20037508.342789244
THEME_SYMBOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'resources',
                             'osmarender', 'symbols')

# Areas, bottom first: filter, fill, outline (colour, width at zoom 12), zoom range.
AREAS = [
    ("[natural] = 'sea'", '#aacbe4', None, 0, 99),
    ("[landuse] = 'residential'", '#e7e2db', None, 10, 99),
    ("[landuse] = 'commercial'", '#f0dede', None, 10, 99),
    ("[landuse] = 'industrial'", '#e6dde6', None, 10, 99),
    ("[landuse] = 'forest'", '#c3dbab', None, 8, 13),
    ("[landuse] = 'forest'", '#c3dbab', ('#a9c88e', 0.2), 14, 99),
    ("[leisure] = 'park'", '#cfe8c0', None, 11, 99),
    ("[natural] = 'water'", '#aacbe4', None, 0, 99),
]
# Lines that are not roads: filter, colour, width at zoom 12, scaled with the zoom, zoom range.
LINES = [
    ("[natural] = 'coastline'", '#8fb3d1', 0.6, False, 0, 99),
    ("[waterway] = 'river'", '#93bce0', 1.2, True, 12, 99),
]
BUILDINGS = ("[building] != null", '#d9d0c7', ('#bdb1a5', 0.1), 14)
# Road classes, minor first: filter, casing (colour, width, from zoom), core (colour, width, from zoom).
ROADS = [
    ("[highway] = 'residential'", ('#b9b2a7', 1.6, 13), ('#ffffff', 1.0, 13)),
    ("[highway] = 'tertiary'", ('#aaa06c', 2.1, 12), ('#fbf3b4', 1.4, 12)),
    ("[highway] = 'secondary'", ('#b39a45', 2.5, 12), ('#f8d97f', 1.7, 12)),
    ("[highway] = 'primary'", ('#b37a34', 2.8, 12), ('#f6b56b', 2.0, 12)),
]
# Texts along ways: filter, field, size, face, colour, halo width, zoom range, repeat gap.
WAY_TEXTS = [
    ("[waterway] = 'river'", 'name', 11, 'Oblique', '#2c5d8f', 2.0, 13, 99, 50),
    ("[highway] = 'primary' or [highway] = 'secondary'", 'ref', 9, 'Bold', '#6b4a1e', 2.0, 12, 13, 150),
    ("[highway] = 'primary'", 'name', 12, 'Book', '#2b2b2b', 2.0, 14, 99, 50),
    ("[highway] = 'secondary' or [highway] = 'tertiary'", 'name', 11, 'Book', '#2b2b2b', 2.0, 14, 99, 50),
    ("[highway] = 'residential'", 'name', 10, 'Book', '#333333', 2.0, 15, 99, 50),
]
# Captions of places, and of other areas and points: filter, field, size, face, colour, halo width, zoom
# range, offset.
PLACES = [
    ("[place] = 'city'", 'name', 18, 'Bold', '#222222', 3.0, 10, 14, (0, 0)),
    ("[place] = 'suburb'", 'name', 12, 'Oblique', '#6a5f72', 2.0, 12, 15, (0, 0)),
]
CAPTIONS = [
    ("[natural] = 'water' and [name] != null", 'name', 11, 'Oblique', '#2c5d8f', 2.0, 13, 99, (0, 0)),
    ("[leisure] = 'park' or [landuse] = 'forest'", 'name', 10, 'Oblique', '#3f6b2e', 2.0, 15, 99, (0, 0)),
    ("[amenity] = 'restaurant' or [amenity] = 'cafe'", 'name', 10, 'Book', '#8f4515', 2.0, 17, 99, (11.5, 0)),
    ("[amenity] = 'school'", 'name', 10, 'Book', '#5c3d1e', 2.0, 17, 99, (0, 12)),
    ("[shop] = 'supermarket'", 'name', 10, 'Book', '#5e3a70', 2.0, 17, 99, (0, 12)),
    ("[tourism] = 'hotel'", 'name', 10, 'Book', '#165f6b', 2.0, 17, 99, (0, 12)),
    ("[housenumber] != null", 'housenumber', 9, 'Book', '#6f6259', 1.5, 17, 99, (0, 0)),
]
# Symbols of points: filter, file, width, zoom range.
SYMBOLS = [
    ("[amenity] = 'pharmacy'", 'pharmacy.svg', 13, 16, 99),
    ("[amenity] = 'school'", 'school.svg', 13, 16, 99),
    ("[shop] = 'supermarket'", 'supermarket.svg', 13, 16, 99),
    ("[tourism] = 'hotel'", 'hotel.svg', 13, 16, 99),
    ("[amenity] = 'bank'", 'bank.svg', 13, 17, 99),
    ("[amenity] = 'restaurant'", 'restaurant.svg', 13, 17, 99),
    ("[amenity] = 'cafe'", 'cafe.svg', 13, 17, 99),
    ("[shop] = 'bakery'", 'bakery.svg', 12, 17, 99),
]


def scaled(width, zoom):
    return width * 1.5 ** max(0, zoom - 12)


def visible(zoom, low, high):
    return low <= zoom <= high


def escape(text):
    return text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace("'", '&apos;')


def style(name, rules):
    return '<Style name="%s">%s</Style>' % (name, ''.join(rules))


def rule(filter_text, symbolizers):
    return '<Rule><Filter>%s</Filter>%s</Rule>' % (escape(filter_text), symbolizers)


def line(colour, width, cap='round'):
    return '<LineSymbolizer stroke="%s" stroke-width="%.3f" stroke-linecap="%s" stroke-linejoin="round"/>' % (
        colour, width, cap)


def text(field, size, face, colour, halo, placement, extra=''):
    return ('<TextSymbolizer face-name="DejaVu Sans %s" size="%d" fill="%s" halo-fill="#ffffff" '
            'halo-radius="%.2f" placement="%s" %s>[%s]</TextSymbolizer>') % (face, size, colour, halo / 2,
                                                                          placement, extra, field)


def map_style(zoom, data):
    """The Mapnik XML of zoom level @zoom over the GeoJSON files in the folder @data."""
    styles = []
    layers = []

    def layer(name, style_names, suffix=''):
        geojson = os.path.join(data, 'zoom-%d%s.geojson' % (zoom, suffix))
        layers.append('<Layer name="%s" srs="epsg:4326">%s<Datasource><Parameter name="type">geojson'
                      '</Parameter><Parameter name="file">%s</Parameter></Datasource></Layer>'
                      % (name, ''.join('<StyleName>%s</StyleName>' % s for s in style_names), escape(geojson)))

    area_rules = []
    for filter_text, fill, outline, low, high in AREAS:
        if visible(zoom, low, high):
            symbolizers = '<PolygonSymbolizer fill="%s"/>' % fill
            if outline:
                symbolizers += line(outline[0], scaled(outline[1], zoom))
            area_rules.append(rule(filter_text, symbolizers))
    styles.append(style('areas', area_rules))
    styles.append(style('lines', [rule(f, line(c, scaled(w, zoom) if s else w))
                                  for f, c, w, s, low, high in LINES if visible(zoom, low, high)]))
    filter_text, fill, outline, low = BUILDINGS
    building = '<PolygonSymbolizer fill="%s"/>' % fill
    if zoom >= 16:
        building += line(outline[0], scaled(outline[1], zoom))
    styles.append(style('buildings', [rule(filter_text, building)] if zoom >= low else []))
    road_styles = []
    for part in (1, 2):  # casings, then cores, each class over the ones before
        for index, road in enumerate(ROADS):
            colour, width, low = road[part]
            if zoom >= low:
                name = '%s-%d' % ('casing' if part == 1 else 'core', index)
                styles.append(style(name, [rule(road[0] + " and [tunnel] = null", line(colour, scaled(width, zoom)))]))
                road_styles.append(name)
    layer('ways', ['areas', 'lines', 'buildings'] + road_styles)

    # Mapnik keeps the label placed first; ours the one of higher priority. Passes in the order of the
    # theme's priorities stand for them: places, names along ways, symbols, other captions. Names are set
    # along the straight segments of the ways, each a line of its own, since ours sets a name only where
    # one segment holds it whole.
    def captions(table):
        return [rule(f, text(field, size, face, colour, halo, 'interior', 'dx="%g" dy="%g"' % offset))
                for f, field, size, face, colour, halo, low, high, offset in table if visible(zoom, low, high)]

    styles.append(style('places', captions(PLACES)))
    styles.append(style('way-texts', [rule(f, text(field, size, face, colour, halo, 'line', 'spacing="%d"' % gap))
                                      for f, field, size, face, colour, halo, low, high, gap in WAY_TEXTS
                                      if visible(zoom, low, high)]))
    layer('places', ['places'])
    layer('way-texts', ['way-texts'], '-segments')
    styles.append(style('symbols', [rule(f, '<MarkersSymbolizer file="%s" width="%d" placement="point" '
                                            'allow-overlap="false"/>' % (escape(os.path.join(THEME_SYMBOLS, file)),
                                                                         width))
                                    for f, file, width, low, high in SYMBOLS if visible(zoom, low, high)]))
    styles.append(style('captions', captions(CAPTIONS)))
    layer('points', ['symbols', 'captions'])

    return ('<?xml version="1.0" encoding="utf-8"?><Map srs="epsg:3857" background-color="#f4f1ea">%s%s</Map>'
            % (''.join(styles), ''.join(layers)))


def tile_box(x, y, zoom):
    size = 2 * ORIGIN_SHIFT / (1 << zoom)
    minx = -ORIGIN_SHIFT + x * size
    maxy = ORIGIN_SHIFT - y * size
    return mapnik.Box2d(minx, maxy - size, minx + size, maxy)


def new_map(zoom, data):
    tile_map = mapnik.Map(256, 256)
    mapnik.load_map_from_string(tile_map, map_style(zoom, data))
    return tile_map


def render(tile_map, x, y, zoom):
    tile_map.zoom_to_box(tile_box(x, y, zoom))
    image = mapnik.Image(256, 256)
    mapnik.render(tile_map, image)
    return image


def timed_tiles(zoom, data, tiles):
    """Milliseconds of each tile of @tiles rendered by one map, after one untimed pass: on the clock, and of
    processor time of the rendering thread, which other work on the machine changes far less."""
    tile_map = new_map(zoom, data)
    for x, y in tiles:
        render(tile_map, x, y, zoom)
    times = []
    for x, y in tiles:
        start = (time.perf_counter(), time.thread_time())
        render(tile_map, x, y, zoom)
        times.append(((time.perf_counter() - start[0]) * 1000, (time.thread_time() - start[1]) * 1000))
    return times


def worker(arguments):
    zoom, data, tiles = arguments
    return timed_tiles(zoom, data, tiles), peak_megabytes()


def peak_megabytes():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('data', help='the folder city-geojson wrote')
    parser.add_argument('--cores', type=int, default=os.cpu_count())
    parser.add_argument('--repeat', type=int, default=3, help='timed passes; the median of all is reported')
    arguments = parser.parse_args()

    mapnik.register_fonts('/usr/share/fonts/truetype/dejavu')
    with open(os.path.join(arguments.data, 'tiles.json')) as file:
        listed = json.load(file)
    tiles_by_zoom = listed['tiles']
    results = {}
    all_cores_peak = 0
    for zoom in range(12, 18):
        tiles = [tuple(tile) for tile in tiles_by_zoom[str(zoom)]]
        one_thread = []
        for _ in range(arguments.repeat):
            one_thread += timed_tiles(zoom, arguments.data, tiles)
        wall = [clock for clock, _ in one_thread]
        processor = [used for _, used in one_thread]
        # All cores: each process takes every n-th tile and times its own, all running at once.
        shares = [(zoom, arguments.data, tiles[start::arguments.cores] * arguments.repeat)
                  for start in range(arguments.cores) if tiles[start::arguments.cores]]
        # A fresh pool per zoom level, one share per process, so that each peak is one process's own.
        with multiprocessing.Pool(len(shares), maxtasksperchild=1) as pool:
            done = pool.map(worker, shares, chunksize=1)
        busy = [times for times, _ in done]
        all_cores_peak = max(all_cores_peak, sum(peak for _, peak in done))
        all_cores = [clock for share in busy for clock, _ in share]
        all_cores_processor = [used for share in busy for _, used in share]
        results[zoom] = {
            'tiles': len(tiles),
            'median_ms': statistics.median(wall),
            'p95_ms': statistics.quantiles(wall, n=20)[-1],
            'cpu_median_ms': statistics.median(processor),
            'all_cores_median_ms': statistics.median(all_cores),
            'all_cores_cpu_median_ms': statistics.median(all_cores_processor),
            'all_cores_tiles_per_s': len(shares) * 1000 / statistics.mean(all_cores),
        }
        sample = listed['samples'][str(zoom)]
        render(new_map(zoom, arguments.data), sample[0], sample[1], zoom).save(
            os.path.join(arguments.data, 'mapnik-%d-%d-%d.png' % (zoom, sample[0], sample[1])), 'png')
        print('zoom %d: %d tiles, median %.2f ms, all cores median %.2f ms' % (
            zoom, len(tiles), results[zoom]['median_ms'], results[zoom]['all_cores_median_ms']), file=sys.stderr)
    results['peak_MB'] = peak_megabytes()
    results['all_cores_peak_MB'] = all_cores_peak
    results['mapnik_version'] = mapnik.mapnik_version()
    with open(os.path.join(arguments.data, 'mapnik.json'), 'w') as file:
        json.dump(results, file, indent=1)


if __name__ == '__main__':
    main()
