#include "TestProducts.h"

#include <deque>

namespace kestrune::testing
{
const kestruneamp::Product& freshProduct (const std::string& hint, std::int32_t chainKind, bool viewLitDefault)
{
    static std::deque<std::string> names;
    static std::deque<kestruneamp::Product> products;

    names.push_back ("Test" + hint + std::to_string (names.size()));
    kestruneamp::Product product;
    product.name = names.back().c_str();
    product.chainKind = chainKind;
    product.viewLitDefault = viewLitDefault;
    products.push_back (product);
    return products.back();
}
} // namespace kestrune::testing
