/*
 * Decodes a slice block by block into endpoint and selector indices, using prefix codes that
 * readTables must have loaded first. An endpoint is predicted from a neighbour, taken from the
 * previous frame or coded as a delta; a selector comes straight from the codebook, from a short
 * history of recent ones or from a run. The history, the run counters and the two rows of
 * endpoints belong to a single decode call, so slices do not affect each other.
 */
#include "transcoder/Etc1sSliceDecoder.h"

#include "transcoder/BitReader.h"

namespace kite::basis {

namespace {

constexpr int kRepeatLastPrediction = 256;
constexpr uint32_t kPredictionRunMinimum = 3;
constexpr unsigned kPredictionRunVlcBits = 4;
constexpr uint32_t kSelectorRunThreshold = 3;
constexpr int kLongSelectorRun = 63;
constexpr unsigned kLongSelectorRunVlcBits = 7;

enum Prediction { FromLeft = 0, FromAbove = 1, FromAboveLeft = 2, Delta = 3 };

// The recently used selectors, kept roughly in order of use: a hit swaps the entry
// halfway towards the front, and new entries enter at a rover in the back half.
class SelectorHistory {
public:
    explicit SelectorHistory(uint32_t size) : values_(size, 0), rover_(size / 2) {}
    uint32_t size() const { return static_cast<uint32_t>(values_.size()); }
    uint16_t at(uint32_t index) const { return values_[index]; }
    // With 64 entries the rover walks from 32 to 63 and then returns to 32, so new values never
    // overwrite the front half directly. The history must not be empty here.
    void add(uint16_t value) {
        values_[rover_++] = value;
        if (rover_ == values_.size()) rover_ = static_cast<uint32_t>(values_.size() / 2);
    }
    // A hit at index 40 trades places with 20, and a further hit on the same value moves it to 10.
    // Index 0 is already at the front.
    void use(uint32_t index) {
        if (index != 0) std::swap(values_[index / 2], values_[index]);
    }

private:
    std::vector<uint16_t> values_;
    uint32_t rover_;
};

// What a column passes on to the next row: the endpoint its block used, and, at even columns, the
// prediction bits of the lower half of a 2x2 group.
struct PredictionCell {
    uint16_t endpoint = 0;
    uint8_t predictionBits = 0;
};

}  // namespace

bool Etc1sSliceDecoder::readTables(const uint8_t* bytes, size_t length) {
    BitReader bits(bytes, length);
    if (!endpointPredictionModel_.read(bits) || !endpointDeltaModel_.read(bits) || !selectorModel_.read(bits) ||
        !selectorRunModel_.read(bits))
        return false;
    selectorHistorySize_ = bits.getBits(13);
    // The 13-bit field can claim up to 8191 entries, so the limit is checked here, before decode
    // sizes its history from it.
    return !bits.overrun() && selectorHistorySize_ <= kMaxSelectorHistory;
}

bool Etc1sSliceDecoder::decode(const uint8_t* bytes, size_t length, uint32_t blocksX, uint32_t blocksY,
                               uint32_t endpointCount, uint32_t selectorCount, std::vector<Etc1sBlockRef>& blocks,
                               const std::vector<Etc1sBlockRef>* previousFrame) const {
    if (previousFrame != nullptr && previousFrame->size() != size_t{blocksX} * blocksY) return false;
    BitReader bits(bytes, length);
    // Every block is written below before the slice counts as decoded, so a vector
    // kept from the level before is not cleared first.
    blocks.resize(size_t{blocksX} * blocksY);
    std::vector<PredictionCell> rows[2] = {std::vector<PredictionCell>(blocksX), std::vector<PredictionCell>(blocksX)};
    SelectorHistory history(selectorHistorySize_);
    // Selector symbols fall into three ranges. With 1000 selectors and a history of 64, symbols 0
    // to 999 name codebook entries, 1000 to 1063 name history places and 1064 starts a run.
    const uint32_t selectorRunSymbol = selectorCount + selectorHistorySize_;

    uint32_t selectorRun = 0;
    uint32_t predictionBits = 0;
    int previousPrediction = 0;
    uint32_t predictionRun = 0;
    uint32_t previousEndpoint = 0;

    for (uint32_t y = 0; y < blocksY; ++y) {
        // A slice whose bits ran out cannot recover; stopping here keeps a tiny file
        // that claims a huge picture from costing time.
        if (bits.overrun()) return false;
        // The two rows swap roles by parity, so `other` holds the row above until its cells are
        // overwritten as the current row on the next pass.
        std::vector<PredictionCell>& current = rows[y & 1];
        std::vector<PredictionCell>& other = rows[(y & 1) ^ 1];
        for (uint32_t x = 0; x < blocksX; ++x) {
            // One prediction symbol covers a 2x2 group: two bits per block, the lower
            // row's half kept for when that row is reached.
            if ((x & 1) == 0) {
                if ((y & 1) == 0) {
                    if (predictionRun > 0) {
                        --predictionRun;
                        predictionBits = static_cast<uint32_t>(previousPrediction);
                    } else {
                        const int symbol = endpointPredictionModel_.decode(bits);
                        if (symbol < 0) return false;
                        if (symbol == kRepeatLastPrediction) {
                            // The group that reads the repeat symbol is the first of the run,
                            // hence the minus one: a coded 0 leaves 2 in the counter and covers
                            // three groups. The count carries on across group rows.
                            predictionRun = bits.getVlc(kPredictionRunVlcBits) + kPredictionRunMinimum - 1;
                            predictionBits = static_cast<uint32_t>(previousPrediction);
                        } else {
                            predictionBits = static_cast<uint32_t>(symbol);
                            previousPrediction = symbol;
                        }
                    }
                    // The cells of the row above double as storage for the row below, which will
                    // be `current` next. Only the prediction bits change, so the endpoints above
                    // can still be read. Symbol 228 (binary 11 10 01 00) gives the upper blocks
                    // left and above, and the lower ones above-left and delta.
                    other[x].predictionBits = static_cast<uint8_t>(predictionBits >> 4);
                } else {
                    predictionBits = current[x].predictionBits;
                }
            }
            const uint32_t prediction = predictionBits & 3;
            predictionBits >>= 2;

            // In the P-frames of texture video the above-left prediction means: this
            // block is the previous frame's, selector and all, and no selector follows.
            if (prediction == FromAboveLeft && previousFrame != nullptr) {
                const Etc1sBlockRef kept = (*previousFrame)[size_t{y} * blocksX + x];
                current[x].endpoint = kept.endpoint;
                // The next block may predict from this one, so the kept endpoint has to become the
                // previous one. The selector history and any selector run stay as they were.
                previousEndpoint = kept.endpoint;
                blocks[size_t{y} * blocksX + x] = kept;
                continue;
            }
            uint32_t endpoint = 0;
            switch (prediction) {
            // At the start of a row this is the last endpoint of the row above, not a neighbour on
            // the left; the first block of the slice gets 0.
            case FromLeft: endpoint = previousEndpoint; break;
            case FromAbove: endpoint = other[x].endpoint; break;
            case FromAboveLeft:
                if (x == 0 || y == 0) return false;
                endpoint = other[x - 1].endpoint;
                break;
            default: {
                const int delta = endpointDeltaModel_.decode(bits);
                if (delta < 0) return false;
                endpoint = static_cast<uint32_t>(delta) + previousEndpoint;
                // Deltas wrap round the codebook: with 100 endpoints, 90 plus 20 becomes 10. One
                // subtraction is enough for a valid delta, so a sum still out of range means a bad
                // stream.
                if (endpoint >= endpointCount) endpoint -= endpointCount;
                if (endpoint >= endpointCount) return false;
            }
            }
            current[x].endpoint = static_cast<uint16_t>(endpoint);
            previousEndpoint = endpoint;

            uint32_t symbol = 0;
            if (selectorRun > 0) {
                --selectorRun;
                // Blocks in a run repeat the history's front entry, written as the symbol for
                // history place 0. Using place 0 does not reorder the history, so the whole run
                // gets the same selector.
                symbol = selectorCount;
            } else {
                const int decoded = selectorModel_.decode(bits);
                if (decoded < 0) return false;
                symbol = static_cast<uint32_t>(decoded);
                if (symbol == selectorRunSymbol) {
                    const int run = selectorRunModel_.decode(bits);
                    if (run < 0) return false;
                    selectorRun = run == kLongSelectorRun ? bits.getVlc(kLongSelectorRunVlcBits) + kSelectorRunThreshold
                                                          : static_cast<uint32_t>(run) + kSelectorRunThreshold;
                    // This block is the first of the run: a decoded 5 means eight blocks in all,
                    // this one and seven more.
                    --selectorRun;
                    symbol = selectorCount;
                }
            }
            uint32_t selector = 0;
            if (symbol >= selectorCount) {
                const uint32_t historyIndex = symbol - selectorCount;
                // Catches symbols past the run symbol, and also a run or history symbol when the
                // history has no entries.
                if (historyIndex >= history.size()) return false;
                selector = history.at(historyIndex);
                history.use(historyIndex);
            } else {
                selector = symbol;
                if (history.size() > 0) history.add(static_cast<uint16_t>(selector));
            }
            // History places start out as 0, which is no valid index if the selector codebook is
            // empty.
            if (selector >= selectorCount) return false;
            blocks[size_t{y} * blocksX + x] = {static_cast<uint16_t>(endpoint), static_cast<uint16_t>(selector)};
        }
    }
    // On false, `blocks` already has its new size but may hold old or partial content, so callers
    // must not use it.
    return !bits.overrun();
}

}  // namespace kite::basis
