//! The generated code compiles in a crate that forbids `unsafe` code; without an `unsafe impl`
//! of `UnsafeUnpin`, the items in that mode are simply never `Unpin`.
#![forbid(unsafe_code)]

#[path = "support/shapes.rs"]
pub mod shapes;

#[test]
fn every_shape_projects() {
    shapes::exercise();
}
