// The item search of the stock dialogs that pick an item by name, initials
// or size: shown items with their stock, the item id returned.
#pragma once

#include "storecontext.h"

class CPindlow;

void FillItemSearch(CPindlow *search, const StoreContext &context);
