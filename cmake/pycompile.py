# Compiles one Python source to the resource tree's module format: the marshal
# serialization of the code object alone, without a header.
# Usage: pycompile.py <source.py> <output.pyo> <file name the code carries>
import marshal
import os
import sys

src, out, name = sys.argv[1], sys.argv[2], sys.argv[3]
with open(src, "rb") as f:
    code = compile(f.read(), name, "exec", dont_inherit=True, optimize=1)
with open(out + ".tmp", "wb") as f:
    marshal.dump(code, f)
os.replace(out + ".tmp", out)
