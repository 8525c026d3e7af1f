// What the requests of one connection share: the store, and the uploads
// that streamed to disk as unnamed files, open until a request adopts them
// or the connection ends.
#pragma once

#include "cattachmentstore.h"

#include <unistd.h>
#include <vector>

struct KestrovaConnection {
    const CAttachmentStore *store = nullptr;
    std::vector<int *> uploads;   // the streams' handles, each holding its file

    // Closes the uploads' files: what no request adopted vanishes.
    void CloseUploads()
    {
        for (int *handle : uploads) {
            ::close(*handle);
            delete handle;
        }
        uploads.clear();
    }
};

// Lets attachments stream between the connection and disk instead of
// being held in memory whole; soap->user is the KestrovaConnection. Uploads
// stay in memory (within the request cap) where the store's file system
// makes no unnamed files.
void KestrovaStreamAttachments(struct soap *soap, bool uploads);
