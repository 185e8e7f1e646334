# Files of src/lists, by library.
