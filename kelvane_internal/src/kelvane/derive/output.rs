//! The derive's output: the exposed items, then one anonymous block with everything else, and the lint allowances.

use proc_macro2::{Delimiter, Group, TokenStream};
use quote::quote;

use super::context::{Context, TypeKind};
use super::drop::make_drop_impl;
use super::unpin::make_unpin_impl;

/// The generated items of one derive call, collected until assembly.
#[derive(Default)]
pub(super) struct GenerateTokens {
    /// Items user code can name, emitted before the anonymous block.
    exposed: TokenStream,
    /// Items only generated code needs, emitted inside the anonymous block.
    scoped: TokenStream,
}

impl GenerateTokens {
    /// Appends `tokens` to the exposed part when `exposed` is true, else to the scoped part.
    pub(super) fn extend(&mut self, exposed: bool, tokens: TokenStream) {
        if exposed {
            self.exposed.extend(tokens);
        } else {
            self.scoped.extend(tokens);
        }
    }

    /// The derive's whole output, with the Unpin and Drop items at the end of the block.
    pub(super) fn into_tokens(self, cx: &Context<'_>) -> TokenStream {
        let Self {
            mut exposed,
            scoped,
        } = self;
        // The parts are moved into the block: interpolating them would copy every token.
        let mut block = quote! {
            #[allow(unused_extern_crates)]
            extern crate kelvane as _kelvane;
        };
        block.extend([scoped, make_unpin_impl(cx), make_drop_impl(cx)]);
        let block = Group::new(Delimiter::Brace, block);
        let global_lints = global_allowed_lints();
        exposed.extend(quote! {
            #[allow(
                unused_qualifications,
                #global_lints
                clippy::elidable_lifetime_names,
                clippy::missing_const_for_fn,
                clippy::needless_lifetimes,
                clippy::semicolon_if_nothing_returned,
                clippy::use_self,
                clippy::used_underscore_binding
            )]
            const _: () = #block;
        });
        exposed
    }
}

/// The lints allowed on all generated code, each followed by a comma.
fn global_allowed_lints() -> TokenStream {
    quote! {
        deprecated,
        explicit_outlives_requirements,
        single_use_lifetimes,
        unreachable_pub,
        unused_tuple_struct_fields,
        clippy::unknown_clippy_lints,
        clippy::absolute_paths,
        clippy::min_ident_chars,
        clippy::pattern_type_mismatch,
        clippy::pub_with_shorthand,
        clippy::redundant_pub_crate,
        clippy::single_char_lifetime_names,
        clippy::type_repetition_in_bounds,
    }
}

/// The allowance attributes of the mutable, shared and owned projection types.
pub(super) fn proj_allowed_lints(cx: &Context<'_>) -> (TokenStream, TokenStream, TokenStream) {
    let global_if = |exposed: bool| exposed.then(global_allowed_lints);
    let global_mut = global_if(cx.has_project);
    let global_ref = global_if(cx.has_project_ref);
    let global_own = global_if(cx.project_replace.ident().is_some());
    let enum_lints = (cx.type_kind == TypeKind::Enum)
        .then(|| quote!(variant_size_differences, clippy::large_enum_variant,));
    (
        quote!(#[allow(dead_code, #global_mut clippy::missing_docs_in_private_items, clippy::mut_mut)]),
        quote!(#[allow(dead_code, #global_ref clippy::missing_docs_in_private_items, clippy::ref_option_ref)]),
        quote!(#[allow(dead_code, #global_own #enum_lints clippy::missing_docs_in_private_items)]),
    )
}
