#pragma once
#include "dialogs/FieldDescriptor.h"

// The fields of a stock batch: twelve, or fourteen with the delivery date and time. A receipt line is a
// batch and shows the first twelve.
FieldDescriptors StockBatchFields(bool withDelivery);

// True when the batch of `situation` is shown with its delivery date and time.
bool StockBatchHasDelivery(const DescriptorSituation& situation);
