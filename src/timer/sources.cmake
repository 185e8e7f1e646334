# Files of src/timer, by library.
