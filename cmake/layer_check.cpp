// An empty unit: the layer checks are shared objects made of one static library each.
