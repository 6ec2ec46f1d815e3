#pragma once

// The registry in memory. Keys are "root|path" with the root's index (`keys`), values
// "root|path|name" (`values`); a value of an existing key that is not listed is missing.
// Deletions are recorded in order as "tree root|path", "leaf64 root|path" and
// "value root|path|name". Every registry-view guard records its platform mode; every operation
// records how many guards were held while it ran. `wow64` is the WOW64 answer.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "registry_access.h"

namespace runnertest {

class FakeRegistryAccess : public RegistryAccess {
  public:
    bool wow64 = false;
    std::set<std::string> keys;
    std::map<std::string, RegistryValueRead> values;
    std::vector<std::string> deletions;
    std::vector<std::string> view_modes;
    int views_held = 0;
    std::vector<int> views_held_by_calls;
    std::vector<std::string> log;

    bool RunsUnderWow64() override { return wow64; }
    std::unique_ptr<RegistryViewScope> GuardView(std::string_view platform_mode) override {
        view_modes.emplace_back(platform_mode);
        return std::make_unique<HeldView>(views_held);
    }
    RegistryValueRead ReadValue(RegistryRoot root, const std::string& key,
                                const std::string& name) override {
        views_held_by_calls.push_back(views_held);
        if (keys.count(KeyName(root, key)) == 0) return {RegistryValueKind::kNoKey, {}};
        const auto found = values.find(KeyName(root, key) + "|" + name);
        if (found == values.end()) return {RegistryValueKind::kNoValue, {}};
        return found->second;
    }
    // The same registry; each read is recorded as "root|path|name" in `own_view_reads`.
    std::vector<std::string> own_view_reads;
    RegistryValueRead ReadValueInOwnView(RegistryRoot root, const std::string& key,
                                         const std::string& name) override {
        own_view_reads.push_back(KeyName(root, key) + "|" + name);
        return ReadValue(root, key, name);
    }
    void DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) override {
        Deleted("value " + KeyName(root, key) + "|" + name);
    }
    void DeleteTree(RegistryRoot root, const std::string& key) override {
        Deleted("tree " + KeyName(root, key));
    }
    void DeleteLeaf64(RegistryRoot root, const std::string& key) override {
        Deleted("leaf64 " + KeyName(root, key));
    }
    void Log(std::string_view line) override { log.emplace_back(line); }

  private:
    class HeldView : public RegistryViewScope {
      public:
        explicit HeldView(int& held) : held_(held) { ++held_; }
        ~HeldView() override { --held_; }

      private:
        int& held_;
    };

    static std::string KeyName(RegistryRoot root, const std::string& key) {
        return std::to_string(static_cast<int>(root)) + "|" + key;
    }
    void Deleted(std::string deletion) {
        views_held_by_calls.push_back(views_held);
        deletions.push_back(std::move(deletion));
    }
};

}  // namespace runnertest
