# Files of src/calc, by library.
