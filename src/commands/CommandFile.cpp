// The command-file interpreter.
