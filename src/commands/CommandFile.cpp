#include "commands/CommandFile.h"
