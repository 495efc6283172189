//! The `Unpin` implementation, chosen by the Unpin mode of the arguments.

use proc_macro2::{Span, TokenStream};
use quote::{format_ident, quote, quote_spanned};
use syn::Token;

use super::super::args::UnpinMode;
use super::context::Context;
use crate::utils::extend_where_clause;

/// The items that decide when the item is `Unpin`.
pub(super) fn make_unpin_impl(cx: &Context<'_>) -> TokenStream {
    match cx.unpin_mode {
        UnpinMode::Automatic => automatic_unpin(cx),
        UnpinMode::UserUnsafe(span) => user_unsafe_unpin(cx, span),
        UnpinMode::Never(span) => never_unpin(cx, span),
    }
}

/// `Unpin` exactly when every pinned field is, through a struct that holds the pinned field types.
fn automatic_unpin(cx: &Context<'_>) -> TokenStream {
    let orig_ident = cx.item.name;
    let orig_vis = cx.item.visibility;
    let lifetime = &cx.projection.lifetime;
    let proj_generics = &cx.projection.generics;
    let (proj_impl_generics, proj_ty_generics, _) = proj_generics.split_for_impl();
    let generics = cx.item.generics;
    let (_, ty_generics, orig_where) = generics.split_for_impl();
    let struct_ident = format_ident!("__{}", orig_ident);

    let lifetime_fields = generics.lifetimes().enumerate().map(|(index, param)| {
        let field = format_ident!("__lifetime{}", index);
        let lifetime = &param.lifetime;
        quote!(#field: &#lifetime ())
    });
    let pinned_fields = cx.pinned_field_types.iter().enumerate().map(|(index, ty)| {
        let field = format_ident!("__field{}", index);
        quote!(#field: #ty)
    });
    let phantoms = generics.type_params().map(|param| {
        let ident = &param.ident;
        quote!(_kelvane::__private::PhantomData<#ident>)
    });
    let full_where = extend_where_clause(
        generics.where_clause.as_ref(),
        &quote! {
            _kelvane::__private::PinnedFieldsOf<#struct_ident #proj_ty_generics>:
                _kelvane::__private::Unpin
        },
    );

    // The lifetime fields come before the pinned fields, so that an unsized
    // pinned field stays the last field.
    quote! {
        #[allow(missing_debug_implementations, unnameable_types)]
        #orig_vis struct #struct_ident #proj_generics #orig_where {
            __kelvane_use_generics: _kelvane::__private::AlwaysUnpin<#lifetime, (#(#phantoms),*)>,
            #(#lifetime_fields,)*
            #(#pinned_fields,)*
        }
        impl #proj_impl_generics _kelvane::__private::Unpin for #orig_ident #ty_generics #full_where {}
        #[doc(hidden)]
        unsafe impl #proj_impl_generics _kelvane::UnsafeUnpin for #orig_ident #ty_generics #full_where {}
    }
}

/// `Unpin` exactly when the user's `unsafe impl UnsafeUnpin` applies.
fn user_unsafe_unpin(cx: &Context<'_>, span: Span) -> TokenStream {
    let lifetime = &cx.projection.lifetime;
    let predicate = quote_spanned! { span =>
        _kelvane::__private::PinnedFieldsOf<_kelvane::__private::Wrapper<#lifetime, Self>>:
            _kelvane::UnsafeUnpin
    };
    let (impl_generics, ty_generics, mode_where) = mode_impl_parts(cx, &predicate);
    let orig_ident = cx.item.name;
    quote_spanned! { span =>
        impl #impl_generics _kelvane::__private::Unpin for #orig_ident #ty_generics #mode_where {}
    }
}

/// Never `Unpin`: the impl's bound on `PhantomPinned` never holds.
fn never_unpin(cx: &Context<'_>, span: Span) -> TokenStream {
    let lifetime = &cx.projection.lifetime;
    let predicate = quote! {
        _kelvane::__private::PinnedFieldsOf<
            _kelvane::__private::Wrapper<#lifetime, _kelvane::__private::PhantomPinned>
        >: _kelvane::__private::Unpin
    };
    let (impl_generics, ty_generics, mode_where) = mode_impl_parts(cx, &predicate);
    let orig_ident = cx.item.name;
    let unsafe_token = <Token![unsafe]>::default();
    quote_spanned! { span =>
        #[doc(hidden)]
        impl #impl_generics _kelvane::__private::Unpin for #orig_ident #ty_generics #mode_where {}
        #[doc(hidden)]
        #unsafe_token impl #impl_generics _kelvane::UnsafeUnpin for #orig_ident #ty_generics #mode_where {}
    }
}

/// The impl generics, the item's type arguments and the projection where clause with `predicate`.
fn mode_impl_parts(
    cx: &Context<'_>,
    predicate: &TokenStream,
) -> (TokenStream, TokenStream, TokenStream) {
    let (impl_generics, _, _) = cx.projection.generics.split_for_impl();
    let (_, ty_generics, _) = cx.item.generics.split_for_impl();
    let mode_where = extend_where_clause(cx.projection.generics.where_clause.as_ref(), predicate);
    (quote!(#impl_generics), quote!(#ty_generics), mode_where)
}
