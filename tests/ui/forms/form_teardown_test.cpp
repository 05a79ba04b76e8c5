#include <gtest/gtest.h>

#include "ui/forms/skin_form.h"
