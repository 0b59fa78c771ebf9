import shapes

shapes.area("square", 2)
shapes.perimeter("square", 2)
