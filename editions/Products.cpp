#include "Products.h"

#include "processor/Editions.h"

namespace kestruneamp
{
namespace
{
Product completed (const Product& engineRecord, decltype (Product::createEditor) createEditor,
                   decltype (Product::createEngine) createEngine)
{
    auto record = engineRecord;
    record.createEditor = createEditor;
    record.createEngine = createEngine;
    return record;
}
} // namespace

const Product& ampProduct()
{
    static const Product record = completed (editions::kestruneBass(), createAmpEditor, nullptr);
    return record;
}

const Product& quor::product()
{
    static const Product record = completed (editions::quorvaleBass(), createEditor, createEngine);
    return record;
}

const Product& fathomel::product()
{
    static const Product record = completed (editions::marluneBass(), createEditor, createEngine);
    return record;
}

const Product& cindral::product()
{
    static const Product record = completed (editions::cindralBass(), createEditor, createEngine);
    return record;
}
} // namespace kestruneamp
