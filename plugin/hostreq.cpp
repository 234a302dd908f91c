// Host requests through the server module, and the document snapshot.
#include "hostreq.h"

#include <algorithm>

#include "router.h"
#include "server.h"
#include "textutil.h"

namespace {

struct StatusStack {
    TStatusStatus entries[statusStackSize];
    // -1 means nothing has been pushed.
    int index = -1;
};

StatusStack& statusStack() {
    static StatusStack s;
    return s;
}

// Resolved to a module handle on every request, since HostModule does not keep it.
const char* const hostModuleName = "Client";
// Upper bound on how many documents a snapshot asks the host for.
constexpr std::int32_t documentLimit = 0xFFFF;

// Sends a numeric request to the host through the server module; 0 when there is no server module.
std::int32_t number(std::int32_t message, const std::string& text, std::int32_t value, std::int32_t window) {
    TServerModule* m = ServerModule();
    return m ? m->RequestNumber(message, HostModule(), text, value, window) : 0;
}

// The same as number, for replies that are text; an empty string when there is no server module.
std::string text(std::int32_t message, const std::string& text, std::int32_t value, std::int32_t window) {
    TServerModule* m = ServerModule();
    return m ? m->RequestText(message, HostModule(), text, value, window) : std::string();
}

}  // namespace

std::int32_t HostModule() { return RouterGetModuleHandleFromModuleName(hostModuleName); }

std::int32_t HostGetDialogFontHandle() { return number(RouterMsg_GetDialogFontHandle, "", 0, RouterNoWindow); }

std::string HostReturnDocumentName(std::int32_t documentWindow) {
    return text(RouterMsg_ReturnDocumentName, "", 0, documentWindow);
}

void HostSetDocumentName(std::int32_t documentWindow, const std::string& name) {
    number(RouterMsg_SetDocumentName, name, 0, documentWindow);
}

void HostActivateWindow(std::int32_t documentWindow) { number(RouterMsg_ActivateWindow, "", 0, documentWindow); }

void HostRebuildProjectHierarchy() { number(RouterMsg_RebuildProjectHierarchy, "", 0, RouterNoWindow); }

std::int32_t HostReturnDocumentCount() { return number(RouterMsg_ReturnDocumentCount, "", 0, RouterNoWindow); }

// The box number travels as the request's value and the text as its text.
void HostSetStatusBox(std::int32_t box, const std::string& t) { number(RouterMsg_SetStatusBox, t, box, RouterNoWindow); }

std::string HostGetStatusBox(std::int32_t box) { return text(RouterMsg_GetStatusBox, "", box, RouterNoWindow); }

// Any failure returns a default record. Once a message has been created, it is destroyed on every
// path.
TDocumentRecord HostReturnDocumentDetails(std::int32_t index) {
    TDocumentRecord d;
    TServerModule* m = ServerModule();
    if (!m) return d;
    HGLOBAL h = m->CreateMessage();
    if (!h) return d;
    bool filled;
    {
        // The record that fills in the request lives in its own scope, so it is gone before the
        // send; a new record reads the reply from the same message.
        RouterRecord r(h);
        filled = r.ok() && r.SetMessageID(RouterMsg_ReturnDocumentDetails) && r.SetDestModule(HostModule()) &&
                 r.SetNumber(0, index);
    }
    if (filled) {
        RouterSendMessage(h);
        RouterRecord r(h);
        if (r.ok()) {
            d.Name = r.ShortData();
            d.DocumentWindow = r.Number(0);
            d.EditorWindow = r.Number(1);
            d.Level = r.Number(2);
            d.OwningModule = r.Number(3);
            d.Flag = r.Number(4) != 0;
        }
    }
    RouterDestroyMessage(h);
    return d;
}

TDocumentCollection::TDocumentCollection() {
    // A negative count makes the loop run zero times.
    std::int32_t count = std::min(HostReturnDocumentCount(), documentLimit);
    TServerModule* m = ServerModule();
    for (std::int32_t i = 0; i < count; ++i) {
        auto d = std::make_unique<TDocumentRecord>(HostReturnDocumentDetails(i));
        if (m) d->Form = m->FindFormByHandle(RouterHandle<HWND>(d->EditorWindow));
        if (d->Form) d->Form->Level = d->Level;
        // The parent is the nearest earlier record with a lower level. Levels 0, 1, 2, 1 give
        // parents none, first, second, first.
        if (d->Level > 0 && !Items.empty()) {
            for (std::size_t j = Items.size(); j-- > 0;) {
                if (Items[j]->Level < d->Level) {
                    d->Parent = Items[j];
                    break;
                }
            }
        }
        // Items is a view that can be narrowed; Owned keeps every record alive while Items
        // changes.
        Items.push_back(d.get());
        Owned.push_back(std::move(d));
    }
}

// Modes 0 and 1 narrow the list to the group around the last record whose editor window is key:
// back to the nearest record with level 0 or below, and forward over the records after it with
// level above 0. Levels 0, 1, 1, 0, 1 with key at index 2 keep indices 0 to 2. When key is absent
// the whole list stays. Modes 1 and 3 then keep only flagged records.
std::unique_ptr<TDocumentCollection> DocumentSnapshot(std::int32_t key, int mode) {
    auto c = std::make_unique<TDocumentCollection>();
    if (mode == 0 || mode == 1) {
        auto& items = c->Items;
        std::size_t found = items.size();
        for (std::size_t i = items.size(); i-- > 0;) {
            if (items[i]->EditorWindow == key) {
                found = i;
                break;
            }
        }
        if (found < items.size()) {
            std::size_t first = found;
            // Starting from found + 1 and decrementing first makes found itself the first record
            // tested.
            for (std::size_t i = found + 1; i-- > 0;) {
                if (items[i]->Level <= 0) {
                    first = i;
                    break;
                }
            }
            std::size_t last = found;
            while (last + 1 < items.size() && items[last + 1]->Level > 0) ++last;
            items = std::vector<TDocumentRecord*>(items.begin() + first, items.begin() + last + 1);
        }
    }
    if (mode == 1 || mode == 3) c->Filter([](const TDocumentRecord* d) { return d->Flag; });
    return c;
}

std::int32_t FindDocumentWindow(const std::string& fileName) {
    // The snapshot in mode 1 keeps only flagged records; the first one whose name matches gives
    // its document window, and 0 means no match.
    auto snapshot = DocumentSnapshot(0, 1);
    for (const TDocumentRecord* d : snapshot->Items)
        if (FileNamesEqual(d->Name, fileName, 1)) return d->DocumentWindow;
    return 0;
}

void PushStatusBoxes() {
    StatusStack& s = statusStack();
    // The index rises even past the stack's capacity, where nothing is stored, so it keeps
    // counting nesting depth.
    ++s.index;
    if (s.index < 0 || s.index >= statusStackSize) return;
    static const std::size_t limits[4] = {80, 128, 128, std::string::npos};
    // Host boxes 1 to 4 go into slots 0 to 3, cut to 80, 128 and 128 characters, with the fourth
    // kept whole.
    for (int box = 0; box < 4; ++box) s.entries[s.index].Boxes[box] = HostGetStatusBox(box + 1).substr(0, limits[box]);
}

int StatusStackIndex() { return statusStack().index; }

const TStatusStatus& StatusStackEntry(int index) {
    // The index is clamped to the array's bounds, so -1 reads entry 0.
    return statusStack().entries[std::clamp(index, 0, statusStackSize - 1)];
}
