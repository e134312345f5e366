# Reads a saved detail map tag for the terrain desktop tests: after the tag's
# 64-byte header come seven big-endian words (width, height, then the offsets
# of the vertex layer, the triangle layer and the slot entries, each with a
# word between), and each layer is coded in runs of (value, count - 1) bytes.
import struct


class DetailMap:
    def __init__(self, path):
        self.body = open(path, 'rb').read()[64:]
        (self.width, self.height, vertex_at, _, triangle_at, _,
         self.entry_at) = struct.unpack('>7I', self.body[:28])
        self.vertices = self._decode(vertex_at, self.width * self.height)
        self.triangles = self._decode(triangle_at, self.width * self.height * 2)

    def _decode(self, at, count):
        out = []
        while len(out) < count:
            assert at + 1 < len(self.body), 'a layer runs past the end of the tag'
            out += [self.body[at]] * (self.body[at + 1] + 1)
            at += 2
        assert len(out) == count, (len(out), count)
        return out

    def vertex(self, column, row):
        return self.vertices[row * self.width + column]

    def entry(self, slot):
        """The 64 bytes of a slot's entry."""
        at = self.entry_at + 64 * slot
        return self.body[at:at + 64]
