technique T
pass 0 a b
