"""A small module measured by coverage.py with branch coverage."""


def area(kind, size):
    if kind == "square":
        return size * size
    if kind == "circle":
        return 3 * size * size
    raise ValueError(kind)


def perimeter(kind, size):
    if kind == "square":
        return 4 * size
    return 6 * size


class Box:
    def __init__(self, width):
        self.width = width

    def grow(self, by):
        for _ in range(by):
            self.width += 1
        return self.width
