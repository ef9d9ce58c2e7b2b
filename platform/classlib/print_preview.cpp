#include "platform/classlib/print_preview.h"
