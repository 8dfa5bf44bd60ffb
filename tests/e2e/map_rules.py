# SPDX-License-Identifier: MIT
"""What a map file must hold after a series of edits, worked out independently
of the editor from the map rules: cell index, brushes, slope smoothing, text."""

NEIGHBOURS = [(0, -2), (1, -1), (2, 0), (1, 1), (0, 2), (-1, 1), (-2, 0), (-1, -1)]


class MapModel:
    def __init__(self, width, height, players):
        self.width, self.height, self.players = width, height, players
        self.cells = [[0, 0, 0] for _ in range(width * height // 2)]

    @classmethod
    def parse(cls, text):
        numbers = [int(t) for t in text.split()]
        model = cls(numbers[0], numbers[1], numbers[2] & 0xFF)
        values = numbers[3:]
        for i in range(len(model.cells)):
            h, o, l = values[3 * i:3 * i + 3]
            model.cells[i] = [h, o, 1 if l else 0]
        return model

    def index(self, x, y):
        return x + self.width * (y // 2)

    def cell(self, x, y):
        return self.cells[self.index(x % self.width, y)]

    def valid(self, x, y):
        return (x + y) % 2 == 0 and 0 <= x < self.width and 0 <= y < self.height

    def _smooth(self, levels, needs_change, new_value):
        for level in levels:
            for x in range(self.width):
                for y in range(self.height):
                    if not self.valid(x, y) or self.cell(x, y)[0] != level:
                        continue
                    for dx, dy in NEIGHBOURS:
                        nx, ny = (x + dx) % self.width, y + dy
                        if self.valid(nx, ny) and needs_change(self.cell(nx, ny)[0], level):
                            self.cell(nx, ny)[0] = new_value(level)

    def raise_at(self, x, y):
        c = self.cell(x, y)
        if c[0] <= 4:
            c[0] += 1
        self._smooth(range(5, -3, -1), lambda h, L: h < L - 1, lambda L: L - 1)

    def lower_at(self, x, y):
        c = self.cell(x, y)
        if c[0] >= -2:
            c[0] -= 1
        self._smooth(range(-3, 5), lambda h, L: h > L + 1, lambda L: L + 1)

    def claim(self, x, y, player):
        self.cell(x, y)[1] = player

    def set_landing_site(self, x, y, on=True):
        self.cell(x, y)[2] = 1 if on else 0

    def text(self):
        lines = [f"{self.width} {self.height} {self.players}"]
        lines += [f"{h} {o} {l}" for h, o, l in self.cells]
        return "\n".join(lines) + "\n"
