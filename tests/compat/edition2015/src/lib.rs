//! The shared shapes in an edition 2015 crate, which names its dependencies with `extern crate`.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

extern crate core;
extern crate kelvane;

#[path = "../../../support/shapes.rs"]
pub mod shapes;

#[test]
fn every_shape_projects() {
    shapes::exercise();
}
