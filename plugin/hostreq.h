// Requests to the host's module "Client", the snapshot of the host's open
// documents, and the stack of saved status-box texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TServerDocumentForm;

// The host's module id, looked up at every request (0 without the router).
std::int32_t HostModule();

std::int32_t HostGetDialogFontHandle();
std::string HostReturnDocumentName(std::int32_t documentWindow);
void HostSetDocumentName(std::int32_t documentWindow, const std::string& name);
void HostActivateWindow(std::int32_t documentWindow);
void HostRebuildProjectHierarchy();
std::int32_t HostReturnDocumentCount();
void HostSetStatusBox(std::int32_t box, const std::string& text);
std::string HostGetStatusBox(std::int32_t box);

// One open document of the host.
struct TDocumentRecord {
    std::string Name;
    std::int32_t DocumentWindow = 0;
    std::int32_t EditorWindow = 0;
    TServerDocumentForm* Form = nullptr;
    std::int32_t Level = 0;         // 0 or less: top level
    std::int32_t OwningModule = 0;  // module id of the server that saves it
    bool Flag = false;
    TDocumentRecord* Parent = nullptr;
};

// The details of document index as the host gives them (Form and Parent
// left clear).
TDocumentRecord HostReturnDocumentDetails(std::int32_t index);

// The host's open documents in the host's order. Records that a snapshot
// leaves out stay owned by the collection, so every Parent stays valid.
class TDocumentCollection {
public:
    TDocumentCollection();  // asks the host
    std::vector<TDocumentRecord*> Items;
    std::vector<std::unique_ptr<TDocumentRecord>> Owned;
    // Keeps only the records for which keep answers true.
    template <class Keep>
    void Filter(Keep keep) {
        std::vector<TDocumentRecord*> kept;
        for (TDocumentRecord* d : Items)
            if (keep(d)) kept.push_back(d);
        Items = std::move(kept);
    }
};

// Mode 0 the group of the key, 1 the group then only flagged records, 3 only
// flagged records, any other mode all of them.
std::unique_ptr<TDocumentCollection> DocumentSnapshot(std::int32_t key, int mode);
// The document window of the first document whose file-name part equals
// that of fileName (any case), else 0.
std::int32_t FindDocumentWindow(const std::string& fileName);

// The texts of the host's four status boxes: box 1 at most 80 characters,
// boxes 2 and 3 at most 128, box 4 any length.
struct TStatusStatus {
    std::string Boxes[4];
};

constexpr int statusStackSize = 30;
// Saves the four status boxes into the next entry of the stack (nothing is
// saved once the stack is full). Nothing pops an entry.
void PushStatusBoxes();
int StatusStackIndex();
const TStatusStatus& StatusStackEntry(int index);
