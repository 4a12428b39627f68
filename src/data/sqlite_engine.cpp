#include "sqlite_engine.h"
