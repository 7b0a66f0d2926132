#include "app/ProgressWindow.h"
