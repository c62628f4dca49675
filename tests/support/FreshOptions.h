#pragma once
// The option model as a fresh load gives it, in force for a test: the load is taken once per
// test executable (it probes the settings store for every option, which costs a fraction of a
// second), and each FreshOptions puts a copy of it in force with fonts and header codes of its
// own, so that what one test changes never reaches the next.

#include "../catalogue/TempRegistry.h"
#include "options/OptionModel.h"

#include <memory>

namespace qm::testing {

inline const options::clsOptions &freshlyLoadedOptions() {
    static const options::clsOptions loaded = [] {
        TempRegistry registry;
        options::clsOptions options;
        options.LoadOptions();
        return options;
    }();
    return loaded;
}

template <class T>
options::KeyedCollection<T> deepCopy(const options::KeyedCollection<T> &items) {
    options::KeyedCollection<T> copy;
    for (const auto &[key, item] : items) copy.Add(key, std::make_shared<T>(*item));
    return copy;
}

// A fresh load's values, sharing nothing with it.
inline options::clsOptions freshOptions() {
    const options::clsOptions &loaded = freshlyLoadedOptions();
    options::clsOptions fresh = loaded;
    fresh.Fonts = deepCopy(loaded.Fonts);
    fresh.HeaderCodes = deepCopy(loaded.HeaderCodes);
    return fresh;
}

// A fresh load's values in force while it lives.
class FreshOptions : public options::OptionsScope {
public:
    FreshOptions() : OptionsScope(freshOptions()) {}
};

} // namespace qm::testing
