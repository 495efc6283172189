//! Property tests of the three macros on generated inputs: the reader agrees with syn, no
//! panic, items only, errors alone.
//!
//! The quick run is part of the ordinary test suite; the long run is ignored by
//! default and runs with `cargo test -p kelvane_internal --release long_run --
//! --ignored --nocapture`. Both take their seed from `KELVANE_PROPTEST_SEED` (decimal or
//! `0x` hexadecimal) when it is set. Case `i` of a run is generated from its
//! own seed, derived from the run's seed and `i` alone, so a run gives the same
//! cases on any number of threads; a failure report prints the case in full,
//! ready to become a fixed regression test beside the unit tests of the code
//! that failed.

mod check;
mod differential;
mod generate;
mod oracle;

use self::check::{check, Outcome};
use self::generate::{case, Rng};

const DEFAULT_SEED: u64 = 0x006b_656c_7661_6e65;

/// The seed of the run: `KELVANE_PROPTEST_SEED`, or the fixed default.
fn seed() -> u64 {
    let Ok(text) = std::env::var("KELVANE_PROPTEST_SEED") else {
        return DEFAULT_SEED;
    };
    let parsed = match text.strip_prefix("0x") {
        Some(hex) => u64::from_str_radix(hex, 16),
        None => text.parse(),
    };
    parsed.unwrap_or_else(|err| panic!("KELVANE_PROPTEST_SEED={text:?} is not a number: {err}"))
}

/// Checks `count` cases from `seed` on all cores and returns how many were expanded
/// cleanly; panics with up to ten failing cases and their seeds.
fn run(seed: u64, count: u64) -> u64 {
    let threads = std::thread::available_parallelism().map_or(1, usize::from) as u64;
    let shards: Vec<Shard> = std::thread::scope(|scope| {
        let handles: Vec<_> = (0..threads)
            .map(|first| {
                scope.spawn(move || run_shard(seed, (first..count).step_by(threads as usize)))
            })
            .collect();
        handles
            .into_iter()
            .map(|handle| handle.join().expect("a shard of the property run panicked"))
            .collect()
    });
    let failed: u64 = shards.iter().map(|shard| shard.failed).sum();
    let mut failures: Vec<_> = shards.iter().flat_map(|shard| &shard.failures).collect();
    failures.sort();
    failures.truncate(10);
    let failures: Vec<_> = failures
        .into_iter()
        .map(|(_, report)| report.as_str())
        .collect();
    assert!(
        failed == 0,
        "{failed} of {count} cases failed from seed {seed:#x}:\n\n{}",
        failures.join("\n\n")
    );
    shards.iter().map(|shard| shard.clean).sum()
}

/// What one thread of a run found.
struct Shard {
    clean: u64,
    failed: u64,
    /// The first failures, with their case index.
    failures: Vec<(u64, String)>,
}

/// Checks the cases `indices` of the run from `seed`.
fn run_shard(seed: u64, indices: impl Iterator<Item = u64>) -> Shard {
    let mut shard = Shard {
        clean: 0,
        failed: 0,
        failures: Vec::new(),
    };
    for index in indices {
        let case_seed = Rng::new(seed.wrapping_add(index)).next_u64();
        let (case, verdict) = case(&mut Rng::new(case_seed));
        match check(&case, verdict) {
            Ok(Outcome::Clean) => shard.clean += 1,
            Ok(Outcome::Errors) => {}
            Err(message) => {
                shard.failed += 1;
                if shard.failures.len() < 10 {
                    let report = format!(
                        "case {index} (seed {case_seed:#x}, verdict {verdict:?}): {message}\n{case:#?}"
                    );
                    shard.failures.push((index, report));
                }
            }
        }
    }
    shard
}

#[test]
fn quick_run() {
    let count = 10_000;
    let clean = run(seed(), count);
    // A generator that drifts towards only valid or only invalid inputs tests
    // half of the properties; both kinds must stay common.
    assert!(
        (count / 5..count * 4 / 5).contains(&clean),
        "{clean} of {count} cases expanded cleanly"
    );
}

#[test]
#[ignore = "a million cases; run in release"]
fn long_run() {
    let seed = seed();
    let count = 1_000_000;
    let clean = run(seed, count);
    println!(
        "property run: {count} cases from seed {seed:#x}, {clean} expanded cleanly, {} rejected, no failure",
        count - clean
    );
}
