//! The common items in an edition 2021 crate.
#![deny(warnings, rust_2018_idioms, unsafe_op_in_unsafe_fn)]

#[path = "../../common.rs"]
pub mod common;
