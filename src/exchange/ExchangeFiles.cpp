// Data exchange files: the side files and the whole-database dump.
