x = 1
raise ValueError("from the tree")
