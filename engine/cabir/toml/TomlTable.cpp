#include "cabir/toml/Toml.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cabir::toml
{
namespace
{
// Byte-wise order: the common length first, then the shorter key first.
int compareKeys (std::string_view a, std::string_view b)
{
    const auto common = std::min (a.size(), b.size());
    if (common > 0)
        if (const int c = std::memcmp (a.data(), b.data(), common); c != 0)
            return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1
                                                          : 0;
}
} // namespace

const Table::Entry* Table::find (std::string_view key) const
{
    for (int n = root; n != 0;)
    {
        const int c = compareKeys (key, items[static_cast<std::size_t> (n - 1)].key);
        if (c == 0)
            return &items[static_cast<std::size_t> (n - 1)];
        const auto& node = nodes[static_cast<std::size_t> (n - 1)];
        n = c < 0 ? node.left : node.right;
    }
    return nullptr;
}

Table::Entry* Table::find (std::string_view key)
{
    return const_cast<Entry*> (std::as_const (*this).find (key));
}

Table::Inserted Table::insert (std::string key, Value value, int keyLine, int keyColumn)
{
    // The way down, remembered for the rebalancing on the way back up. An AVL tree of 2^31
    // entries is less than 46 levels high.
    constexpr int maxPath = 64;
    int path[maxPath];
    bool right[maxPath];
    int length = 0;

    for (int n = root; n != 0;)
    {
        const int c = compareKeys (key, items[static_cast<std::size_t> (n - 1)].key);
        if (c == 0)
            return { false, n - 1 };
        path[length] = n;
        right[length] = c > 0;
        ++length;
        const auto& node = nodes[static_cast<std::size_t> (n - 1)];
        n = c < 0 ? node.left : node.right;
    }

    items.push_back ({ std::move (key), std::move (value), keyLine, keyColumn });
    nodes.push_back ({});
    const int added = static_cast<int> (items.size());

    auto node = [this] (int n) -> Node& { return nodes[static_cast<std::size_t> (n - 1)]; };
    auto height = [this] (int n) { return n != 0 ? nodes[static_cast<std::size_t> (n - 1)].height : 0; };
    auto update = [&] (int n) { node (n).height = 1 + std::max (height (node (n).left), height (node (n).right)); };
    auto rotateRight = [&] (int n) {
        const int l = node (n).left;
        node (n).left = node (l).right;
        node (l).right = n;
        update (n);
        update (l);
        return l;
    };
    auto rotateLeft = [&] (int n) {
        const int r = node (n).right;
        node (n).right = node (r).left;
        node (r).left = n;
        update (n);
        update (r);
        return r;
    };
    auto rebalance = [&] (int n) {
        update (n);
        const int balance = height (node (n).left) - height (node (n).right);
        if (balance > 1)
        {
            if (height (node (node (n).left).left) < height (node (node (n).left).right))
                node (n).left = rotateLeft (node (n).left);
            return rotateRight (n);
        }
        if (balance < -1)
        {
            if (height (node (node (n).right).right) < height (node (node (n).right).left))
                node (n).right = rotateRight (node (n).right);
            return rotateLeft (n);
        }
        return n;
    };

    int child = added;
    for (int i = length - 1; i >= 0; --i)
    {
        auto& parent = node (path[i]);
        (right[i] ? parent.right : parent.left) = child;
        child = rebalance (path[i]);
    }
    root = child;
    return { true, added - 1 };
}
} // namespace cabir::toml
