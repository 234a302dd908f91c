// The backup plug-in's start and end: loading the library creates the server
// module "Brimstow" and its command table; unloading it frees them again.
// The library exports nothing; the host reaches it through the router.
#include <memory>
#include <string>

#include "commands.h"
#include "server.h"

namespace {

class TBrimstowServerModule : public TServerModule {
public:
    std::string GetModuleName() override { return "Brimstow"; }
};

void SetBrimstowCommand(TServerDocumentForm*, const std::string&) {}

struct BrimstowPlugin {
    std::unique_ptr<TBrimstowServerModule> module;

    BrimstowPlugin() {
        module = TServerModule::Create<TBrimstowServerModule>();
        CreateCommandTable();
        RegisterCommand("SetBrimstow", SetBrimstowCommand);
        SortCommands();
    }
    ~BrimstowPlugin() {
        FreeCommandTable();
        module.reset();
    }
};

BrimstowPlugin plugin;

}  // namespace
