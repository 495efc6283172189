//! The generated code is warning-free under the strictest lints a user might turn on, for
//! public items of many shapes and every argument combination. The items stand in a public
//! module, so a projection type or method that came out `pub` instead of `pub(crate)` would be
//! an undocumented public item here and fail `missing_docs`.
#![deny(
    warnings,
    rust_2018_idioms,
    single_use_lifetimes,
    unreachable_pub,
    unused_qualifications,
    missing_debug_implementations,
    missing_docs,
    unnameable_types,
    unsafe_op_in_unsafe_fn
)]
#![deny(clippy::pedantic, clippy::nursery)]

use std::marker::PhantomPinned;

use kelvane::UnsafeUnpin;

#[path = "support/shapes.rs"]
pub mod shapes;

use shapes::{Custom, Guarded};

// SAFETY: `Custom` is `Unpin` only when its pinned field is.
unsafe impl<T: Unpin> UnsafeUnpin for Custom<T> {}

// SAFETY: `Guarded` is `Unpin` only when its pinned field is.
unsafe impl<T: Unpin> UnsafeUnpin for Guarded<'_, T> {}

const fn assert_unpin<T: Unpin>() {}

#[test]
fn every_shape_projects() {
    shapes::exercise();
    assert_unpin::<Custom<u8>>();
    assert_unpin::<Guarded<'_, u8>>();
    assert_unpin::<shapes::Anonymous<u8>>();
    assert_unpin::<shapes::Named<'_, '_, u8, PhantomPinned>>();
}
