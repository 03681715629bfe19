/*
 * Keeps one process-wide table from names to chains of factories, so that code holding only a name
 * can find a maker for it. Registering links a factory into the chain of its name; unregistering,
 * which the destructor also does, takes it out. Lookup answers the head of the chain. One lock
 * guards table and links.
 */
#include "zelvo/factory.h"

#include <mutex>
#include <unordered_map>

#include "zelvo/failure.h"

namespace zelvo {

namespace {

struct FactoryMap {
    std::mutex lock;
    std::unordered_map<std::string, AbstractFactory*> map{100};
};

// Never destroyed: static factories unregister from it while the process ends.
FactoryMap& factories() {
    static FactoryMap* m = new FactoryMap;
    return *m;
}

}  // namespace

AbstractFactory::~AbstractFactory() { unregister(); }

void AbstractFactory::register_as(const std::string& name) {
    FactoryMap& m = factories();
    std::lock_guard<std::mutex> hold(m.lock);
    name_ = name;
    auto it = m.map.find(name);
    if (it != m.map.end()) {
        // The newcomer goes right behind the head: with A, B and C registered in that order the
        // chain is A, C, B, and lookup still answers A.
        next_ = it->second->next_;
        it->second->next_ = this;
    } else {
        next_ = nullptr;
        m.map.emplace(name, this);
    }
}

void AbstractFactory::unregister() {
    // An empty name marks a factory that is not registered, so a second call does nothing.
    if (name_.empty()) return;
    FactoryMap& m = factories();
    std::lock_guard<std::mutex> hold(m.lock);
    auto it = m.map.find(name_);
    if (it != m.map.end()) {
        if (it->second == this) {
            if (next_) {
                it->second = next_;
            } else {
                m.map.erase(it);
            }
        } else {
            // Further down the chain: unlink it so the others stay findable.
            for (AbstractFactory* f = it->second; f; f = f->next_) {
                if (f->next_ == this) {
                    f->next_ = next_;
                    break;
                }
            }
        }
    }
    next_ = nullptr;
    name_.clear();
}

bool normalize_factory_name(std::string& name) {
    static const char* const kAliases[][2] = {
        {"windows::", "win::"},    {"graphics::", "g::"},   {"mathematics::", "math::"},
        {"scene_graph::", "sg::"}, {"direct3d::", "d3d::"},
    };
    bool replaced = false;
    for (const auto& alias : kAliases) {
        const std::string from = alias[0];
        const std::string to = alias[1];
        // The search resumes behind the inserted text, so an alias does not scan its own
        // replacement.
        for (size_t pos = name.find(from); pos != std::string::npos; pos = name.find(from, pos + to.size())) {
            name.replace(pos, from.size(), to);
            replaced = true;
        }
    }
    return replaced;
}

AbstractFactory* find_factory(const std::string& name) {
    FactoryMap& m = factories();
    std::lock_guard<std::mutex> hold(m.lock);
    auto it = m.map.find(name);
    if (it != m.map.end()) return it->second;
    std::string shortened = name;
    // When nothing was shortened, a second lookup would only repeat the first.
    if (!normalize_factory_name(shortened)) return nullptr;
    it = m.map.find(shortened);
    return it != m.map.end() ? it->second : nullptr;
}

void throw_factory_exception(const std::string& name) {
    raise_failure(ZELVO_FAILURE_SITE("zelvo::throw_factory_exception"), FactoryExc(name));
}

}  // namespace zelvo
