#pragma once
// What both invoice screens ask the operator while they import an NF-e.
#include "invoices/nfe/NfeImport.h"

#include <optional>

class QWidget;

namespace tavrin {

struct AppContext;
class UserPrompt;

// The NF-e file the operator picks and its document (refused documents throw NfeRefused, a
// document already imported NfeAlreadyImported); none when the dialog is cancelled.
std::optional<NfeDocument> pickNfeFile(UserPrompt &prompt);

// The product of an item that matched none: a new product registered from the item (when
// `offerNew` and the operator says so) or the one chosen in the product search. None when the
// operator chose nothing.
std::optional<ItemMatch> askProduct(AppContext &ctx, QWidget *parent, const NfeItem &item, bool offerNew);

// The conversion factor when the supplier's unit and the product's differ (asked again until
// it reads as a number above 0; cancelled: 1); 1 when they are the same.
double askFactor(UserPrompt &prompt, const NfeItem &item, const ItemMatch &match);

// The message when an item was left without a product; the import stops.
QString itemLeftWithoutProduct(const NfeItem &item);

} // namespace tavrin
