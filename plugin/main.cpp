// The backup plug-in's start and end: loading the library creates the server
// module "Brimstow", registers the command "SetBrimstow", loads the settings
// and creates the settings form, whose timer starts at once; unloading it
// saves the settings and frees everything again. The library exports
// nothing; the host reaches it through the router.
#include <memory>
#include <string>

#include "commands.h"
#include "server.h"
#include "setdialog.h"
#include "settings.h"

namespace {

class TBrimstowServerModule : public TServerModule {
public:
    std::string GetModuleName() override { return "Brimstow"; }
};

struct BrimstowPlugin {
    std::unique_ptr<TBrimstowServerModule> module;
    std::unique_ptr<TBrimstowSettings> settings;
    std::unique_ptr<TBrimstowForm> form;

    BrimstowPlugin();
    ~BrimstowPlugin();
};

BrimstowPlugin* plugin = nullptr;

void SetBrimstowCommand(TServerDocumentForm*, const std::string&) {
    if (plugin && plugin->form) plugin->form->ShowModal();
}

BrimstowPlugin::BrimstowPlugin() {
    plugin = this;
    module = TServerModule::Create<TBrimstowServerModule>();
    CreateCommandTable();
    RegisterCommand("SetBrimstow", SetBrimstowCommand);
    SortCommands();
    settings = std::make_unique<TBrimstowSettings>();
    settings->Load();
    form = std::make_unique<TBrimstowForm>(*settings);
}

BrimstowPlugin::~BrimstowPlugin() {
    settings->Save();
    form.reset();
    settings.reset();
    FreeCommandTable();
    module.reset();
    plugin = nullptr;
}

BrimstowPlugin thePlugin;

}  // namespace
