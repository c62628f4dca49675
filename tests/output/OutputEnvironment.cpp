#include "GuiApplicationEnvironment.h"
