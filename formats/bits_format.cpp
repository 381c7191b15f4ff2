#include "formats/bits_format.hpp"

#include <atomic>
#include <vector>

namespace fx {
namespace {

std::atomic<int> precision{kFewestBits};

// A thread's numbers not in use. Those of another precision are set to the
// current one when taken, which happens only after the precision changed.
struct Pool {
  std::vector<mpfr_ptr> free;
  ~Pool();
};

// True once this thread's pool is gone: a value that outlives it (one kept
// by another thread-local object) goes straight back to the allocator.
thread_local bool pool_gone = false;
thread_local Pool pool;

mpfr_ptr NewNumber(int bits) {
  auto* p = new __mpfr_struct;
  mpfr_init2(p, bits);
  return p;
}

void DeleteNumber(mpfr_ptr p) {
  mpfr_clear(p);
  delete p;
}

Pool::~Pool() {
  for (mpfr_ptr p : free) DeleteNumber(p);
  free.clear();
  pool_gone = true;
  mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
}

}  // namespace

void SetBitsPrecision(int bits) { precision.store(bits, std::memory_order_relaxed); }
int BitsPrecision() { return precision.load(std::memory_order_relaxed); }

namespace bits_detail {

mpfr_ptr Acquire() {
  const int bits = BitsPrecision();
  if (pool_gone || pool.free.empty()) return NewNumber(bits);
  mpfr_ptr p = pool.free.back();
  pool.free.pop_back();
  if (mpfr_get_prec(p) != bits) mpfr_set_prec(p, bits);
  return p;
}

void Release(mpfr_ptr p) {
  if (pool_gone) {
    DeleteNumber(p);
    return;
  }
  pool.free.push_back(p);
}

}  // namespace bits_detail
}  // namespace fx
