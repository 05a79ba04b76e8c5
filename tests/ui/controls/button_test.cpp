#include "ui/controls/button.h"
