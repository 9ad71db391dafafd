#include "platform/ui/rect_transform.h"

// Every member is inline for now; this file keeps the pair complete for the layout code to come.
