#pragma once

#include <functional>
#include <memory>

// Keeps an uploaded cloud file from being deleted while something may still name it. The later steps
// of an upload that make something naming the file (the store record) claim it; each claim is given
// up as cleared (what named the file is gone, or was never made) or as kept (it may still be there).
// The upload's undo deletes the file only once every claim was given up, and only when all were
// cleared: a record is never left pointing at a deleted file. Shared by the steps of one upload and
// by the requests they leave behind; GUI thread only.
class KUgcCloudFileClaims : public std::enable_shared_from_this<KUgcCloudFileClaims> {
public:
    class Claim {
    public:
        explicit Claim(std::shared_ptr<KUgcCloudFileClaims> claims);
        // A claim nobody gave up counts as kept.
        ~Claim();
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

        // The first call counts; later ones do nothing.
        void clear();
        void keep();
        bool isSettled() const;

    private:
        void settle(bool cleared);

        std::shared_ptr<KUgcCloudFileClaims> m_claims;
        bool m_settled = false;
    };

    static std::shared_ptr<KUgcCloudFileClaims> create();

    std::shared_ptr<Claim> claim();
    // Runs done once no claim is open: with true when every claim was cleared, false when one was
    // kept; at once when none is open. A later call replaces an earlier waiting one.
    void whenSettled(std::function<void(bool free)> done);

private:
    KUgcCloudFileClaims() = default;
    void release(bool cleared);
    void runWaiting();

    int m_open = 0;
    bool m_kept = false;
    std::function<void(bool)> m_waiting;
};
