/*
 * Defines askCustomerName with an empty body: no box, name left unchanged.
 */
#include "app/name_dialog.h"

namespace quobex {

void askCustomerName(TextScreen&, KeyReader&, int, std::string&) {}

}  // namespace quobex
