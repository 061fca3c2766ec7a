# What shapely sees in an SLC file, one line a layer and one a ring:
#   layer <z> <boundaries>
#   ring <valid> <ccw> <area> <length> <rings of the layer that contain it> <centroid x>
# The file's layers end at the termination record or the end of the file.
import struct
import sys

from shapely.geometry import LinearRing, Polygon

data = open(sys.argv[1], 'rb').read()
p = data.index(b'\x1a') + 1 + 256
p += 1 + 16 * data[p]
while p + 8 <= len(data):
    z, count = struct.unpack_from('<fI', data, p)
    p += 8
    if count == 0xFFFFFFFF:
        break
    rings = []
    for b in range(count):
        nv, gaps = struct.unpack_from('<II', data, p)
        p += 8
        pts = struct.unpack_from('<%df' % (2 * nv), data, p)
        p += 8 * nv
        rings.append(LinearRing(list(zip(pts[0::2], pts[1::2]))))
    print('layer', repr(z), count)
    polygons = [Polygon(r) for r in rings]
    for k, ring in enumerate(rings):
        poly = polygons[k]
        inside = sum(1 for j, other in enumerate(polygons) if j != k and other.contains(poly))
        print('ring', int(ring.is_valid and poly.is_valid), int(ring.is_ccw), repr(poly.area), repr(ring.length), inside, repr(poly.centroid.x))
