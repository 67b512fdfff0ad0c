/*
 * Reads named entries out of a zip archive through libzip. LoadFromFile opens the archive and
 * gives the zip handle to a shared object, whose query and read methods use it until Unload or the
 * destructor discards it. After Unload, Contains answers false, GetAllAssetNames returns an empty
 * list and LoadBytes fails with a log line.
 */
#include "platform/ui/resources/AssetBundle.h"

#include <zip.h>

#include "platform/core/Log.h"

namespace engine {

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        Log::Error("AssetBundle: cannot open \"" + path + "\": " + zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot be used.
    std::shared_ptr<AssetBundle> b(new AssetBundle());
    b->zip_ = z;
    b->path_ = path;
    // "AssetBundles/audio" gives "audio"; without a slash the whole path is the name.
    b->name_ = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    return b;
}

AssetBundle::~AssetBundle() { Unload(); }

void AssetBundle::Unload() {
    // Discarding closes the archive without writing; clearing the pointer makes a second call do
    // nothing.
    if (zip_) zip_discard(zip_);
    zip_ = nullptr;
}

bool AssetBundle::Contains(const std::string& entry) const {
    return zip_ && zip_name_locate(zip_, entry.c_str(), 0) >= 0;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (!zip_) return out;
    zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* nm = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0)) {
            std::string s = nm;
            // Names ending in '/' are directory entries, not assets.
            if (!s.empty() && s.back() != '/') out.push_back(std::move(s));
        }
    return out;
}

bool AssetBundle::LoadBytes(const std::string& entry, std::string& out) const {
    if (!zip_) {
        Log::Error("AssetBundle \"" + name_ + "\": read of \"" + entry + "\" after unload");
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_, entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        Log::Error("AssetBundle \"" + name_ + "\": no entry \"" + entry + "\"");
        return false;
    }
    zip_file_t* f = zip_fopen(zip_, entry.c_str(), 0);
    if (!f) {
        Log::Error("AssetBundle \"" + name_ + "\": cannot open entry \"" + entry + "\": " + zip_strerror(zip_));
        return false;
    }
    std::string data(static_cast<size_t>(st.size), '\0');
    zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), st.size);
    // A short or failed read (truncated archive, bad CRC) must not pass for the entry.
    bool ok = got == static_cast<zip_int64_t>(st.size);
    char extra;
    // libzip checks the CRC on reaching the end of the entry, which reading exactly st.size bytes
    // may not do; one more read forces it. 0 is the normal end, a negative result a failure.
    if (ok && zip_fread(f, &extra, 1) < 0) ok = false;
    if (!ok) Log::Error("AssetBundle \"" + name_ + "\": entry \"" + entry + "\" is damaged: " + zip_file_strerror(f));
    zip_fclose(f);
    // The caller's string changes only on success.
    if (ok) out = std::move(data);
    return ok;
}

}  // namespace engine
