#pragma once

// Shares, access lists and accounts in memory. Objects are "kind|name" with the kind's number
// (`lists`); an object that is not listed cannot be read. Every write is recorded with its
// object and the list written, and also replaces the stored list; `failing_writes` makes the
// writes of those objects fail. Accounts are looked up in `accounts` (by exact name).
// Each call records how many redirection guards of `platform_guards` and registry-view guards
// of `view_guards` were held (when those counters are set).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "server_access.h"

namespace runnertest {

class FakeServerAccess : public ServerAccess {
  public:
    struct Write {
        std::string object;  // "kind|name"
        AccessList list;
        bool operator==(const Write&) const = default;
    };
    struct DeletedShare {
        std::string server;
        std::string name;
        bool operator==(const DeletedShare&) const = default;
    };

    std::map<std::string, AccessList> lists;
    std::set<std::string> failing_writes;
    std::vector<Write> writes;
    std::vector<std::string> reads;
    std::map<std::string, std::string> accounts;  // name -> SID
    std::vector<std::string> looked_up;
    std::optional<std::string> process_user = "S-1-5-21-1-2-3-1000";
    std::vector<ShareRequest> created_shares;
    std::vector<DeletedShare> deleted_shares;
    std::vector<std::string> log;
    const int* platform_guards = nullptr;
    const int* view_guards = nullptr;
    std::vector<std::pair<int, int>> guards_by_call;  // (redirection, view)

    static std::string Object(SecurityObjectKind kind, const std::string& name) {
        return std::to_string(static_cast<int>(kind)) + "|" + name;
    }

    void CreateShare(const ShareRequest& request) override {
        Called();
        created_shares.push_back(request);
    }
    void DeleteShare(const std::string& server, const std::string& name) override {
        Called();
        deleted_shares.push_back({server, name});
    }
    std::optional<AccessList> ReadAccessList(const std::string& name,
                                             SecurityObjectKind kind) override {
        Called();
        reads.push_back(Object(kind, name));
        const auto found = lists.find(Object(kind, name));
        if (found == lists.end()) return std::nullopt;
        return found->second;
    }
    bool WriteAccessList(const std::string& name, SecurityObjectKind kind,
                         const AccessList& list) override {
        Called();
        const std::string object = Object(kind, name);
        writes.push_back({object, list});
        if (failing_writes.count(object) != 0) return false;
        lists[object] = list;
        return true;
    }
    std::optional<std::string> LookUpAccount(const std::string& name) override {
        looked_up.push_back(name);
        const auto found = accounts.find(name);
        if (found == accounts.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> ProcessUser() override { return process_user; }
    void Log(std::string_view line) override { log.emplace_back(line); }

  private:
    void Called() {
        guards_by_call.emplace_back(platform_guards ? *platform_guards : -1,
                                    view_guards ? *view_guards : -1);
    }
};

}  // namespace runnertest
