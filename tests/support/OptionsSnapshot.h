#pragma once
// The option model as a fresh load gives it, taken once per test executable (a load probes the
// settings store for every option, which costs a fraction of a second) and put back into
// Options before each test with its own copies of the fonts and header codes, so that what one
// test changes never reaches the next.

#include "../catalogue/TempRegistry.h"
#include "OptionModel.h"

#include <memory>

namespace qm::testing {

inline const options::clsOptions &freshlyLoadedOptions()
{
    static const options::clsOptions loaded = [] {
        TempRegistry registry;
        options::clsOptions options;
        options.LoadOptions();
        return options;
    }();
    return loaded;
}

template <class T>
options::KeyedCollection<T> deepCopy(const options::KeyedCollection<T> &items)
{
    options::KeyedCollection<T> copy;
    for (const auto &[key, item] : items) copy.Add(key, std::make_shared<T>(*item));
    return copy;
}

// Makes Options a fresh load's values.
inline void resetOptions()
{
    const options::clsOptions &loaded = freshlyLoadedOptions();
    options::Options = loaded;
    options::Options.Fonts = deepCopy(loaded.Fonts);
    options::Options.HeaderCodes = deepCopy(loaded.HeaderCodes);
}

} // namespace qm::testing
