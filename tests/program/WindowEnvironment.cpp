#include "WidgetApplicationEnvironment.h"
