//! The generated code compiles in a `#![no_std]` crate: it names nothing of `std` or of its
//! prelude.
#![no_std]

use kelvane::UnsafeUnpin;

#[path = "support/shapes.rs"]
pub mod shapes;

// SAFETY: `Custom` is `Unpin` only when its pinned field is.
unsafe impl<T: Unpin> UnsafeUnpin for shapes::Custom<T> {}

// SAFETY: `Guarded` is `Unpin` only when its pinned field is.
unsafe impl<T: Unpin> UnsafeUnpin for shapes::Guarded<'_, T> {}

#[test]
fn every_shape_projects() {
    shapes::exercise();
}
