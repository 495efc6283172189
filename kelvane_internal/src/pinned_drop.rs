//! The `#[pinned_drop]` attribute: validation of an `impl PinnedDrop` block and its rewriting.

use crate::syntax::{
    flatten_none, ident_eq, is_path_type, path_segments, split_commas, Attribute, Cursor,
    Delimiter, Error, FnArg, Generics, Ident, ImplBlock, ImplItem, ImplItemFn, Result, Signature,
    Span, ToTokens, TokenStream, TokenTree,
};
use crate::utils::{receiver_ident, CratePath, ReplaceReceiver};

const RECEIVER_MESSAGE: &str = "method `drop` must take an argument `self: Pin<&mut Self>`";

/// Expands `#[pinned_drop(args)]` on `input`: the rewritten impl, or the error and a placeholder impl.
pub(crate) fn attribute(args: &TokenStream, input: TokenStream) -> TokenStream {
    let tokens: Vec<TokenTree> = input.into_iter().collect();
    let item = match ImplBlock::read(&tokens) {
        Ok(item) => item,
        Err(error) => return error.into_compile_error(),
    };
    let (krate, validated) = match parse_args(args) {
        Ok(krate) => {
            let validated = validate_impl(&item, &tokens);
            (krate, validated)
        }
        Err(error) => (CratePath::default(), Err(error)),
    };
    match validated {
        Ok(()) => expand_impl(&item, &krate),
        Err(error) => {
            let mut tokens = error.into_compile_error();
            tokens.extend(placeholder_impl(&item, &krate));
            tokens
        }
    }
}

/// The runtime crate's path from the arguments, which are nothing or `crate = path`.
fn parse_args(args: &TokenStream) -> Result<CratePath> {
    let tokens = flatten_none(args.clone());
    let mut input = Cursor::new(&tokens, Span::call_site());
    let mut krate = CratePath::default();
    while !input.is_empty() {
        if !input.peek_keyword("crate") {
            let rest: TokenStream = input.rest().iter().cloned().collect();
            return Err(Error::new_spanned(
                &rest,
                format!("unexpected argument: `{rest}`"),
            ));
        }
        krate.parse_argument(&mut input)?;
        if !input.is_empty() {
            input.expect_punct(',')?;
        }
    }
    Ok(krate)
}

/// An empty `PinnedDrop` impl for a path self type, so that the error above stays the only one.
fn placeholder_impl(input: &ImplBlock, krate: &CratePath) -> Option<TokenStream> {
    if !is_path_type(&input.self_ty) {
        return None;
    }
    let impl_generics = input.generics.impl_generics();
    let where_clause = input.generics.where_tokens();
    let self_ty = &input.self_ty[..];
    Some(quote! {
        impl #impl_generics #krate::__private::PinnedDrop for #self_ty #where_clause {
            unsafe fn drop(self: #krate::__private::Pin<&mut Self>) {}
        }
    })
}

/// Accepts exactly `impl PinnedDrop for Path { fn drop(self: Pin<&mut Self>) { ... } }`;
/// `tokens` are those of the whole impl.
fn validate_impl(item: &ImplBlock, tokens: &[TokenTree]) -> Result<()> {
    const TRAIT_MESSAGE: &str =
        "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait";

    let all_attrs = item.attrs.iter().chain(&item.inner_attrs);
    if let Some(attr) = all_attrs.into_iter().find(|attr| attr.is("pinned_drop")) {
        return Err(Error::new_spanned(
            attr,
            "duplicate #[pinned_drop] attribute",
        ));
    }
    let Some((trait_path, _)) = &item.trait_ else {
        return Err(Error::new_spanned(&item.self_ty, TRAIT_MESSAGE));
    };
    if !matches!(&trait_path[..], [TokenTree::Ident(ident)] if ident_eq(ident, "PinnedDrop")) {
        return Err(Error::new_spanned(trait_path, TRAIT_MESSAGE));
    }
    if let Some(unsafety) = &item.unsafety {
        return Err(Error::new_spanned(
            unsafety,
            "implementing the trait `PinnedDrop` is not unsafe",
        ));
    }
    if item.items.is_empty() {
        return Err(Error::new_spanned(
            &tokens,
            "not all trait items implemented, missing: `drop`",
        ));
    }
    if !is_path_type(&item.self_ty) {
        return Err(Error::new_spanned(
            &item.self_ty,
            "implementing the trait `PinnedDrop` on this type is unsupported",
        ));
    }

    for (index, impl_item) in item.items.iter().enumerate() {
        match impl_item {
            ImplItem::Const(tokens, ident) => return Err(not_a_member(tokens, "const", ident)),
            ImplItem::Type(tokens, ident) => return Err(not_a_member(tokens, "type", ident)),
            ImplItem::Fn(method) => {
                validate_sig(&method.sig)?;
                if index != 0 {
                    return Err(Error::new_spanned(
                        &**method,
                        "duplicate definitions with name `drop`",
                    ));
                }
            }
            ImplItem::Other(tokens) => {
                return Err(Error::new_spanned(
                    tokens,
                    "unsupported item in #[pinned_drop] impl",
                ));
            }
        }
    }
    Ok(())
}

/// The error for the associated `kind` item `ident`, which `PinnedDrop` does not have.
fn not_a_member(item: &TokenStream, kind: &str, ident: &Ident) -> Error {
    Error::new_spanned(
        item,
        format!("{kind} `{ident}` is not a member of trait `PinnedDrop`"),
    )
}

/// Accepts exactly the signature `fn drop(self: Pin<&mut Self>)`, optionally `-> ()`.
fn validate_sig(sig: &Signature) -> Result<()> {
    let ident = &sig.ident;
    if !ident_eq(ident, "drop") {
        return Err(Error::new_spanned(
            ident,
            format!("method `{ident}` is not a member of trait `PinnedDrop`"),
        ));
    }
    if let Some(ty) = &sig.output_ty {
        let is_unit = matches!(&ty[..], [TokenTree::Group(unit)]
            if unit.delimiter() == Delimiter::Parenthesis && unit.stream().is_empty());
        if !is_unit {
            return Err(Error::new_spanned(
                ty,
                "method `drop` must return the unit type",
            ));
        }
    }
    match sig.inputs.len() {
        0 => return Err(Error::new(sig.paren.span(), RECEIVER_MESSAGE)),
        1 => {}
        _ => return Err(Error::new_spanned(&sig.input_tokens(), RECEIVER_MESSAGE)),
    }
    let receiver = &sig.inputs[0].0;
    if !is_pinned_receiver(receiver) {
        return Err(Error::new_spanned(receiver, RECEIVER_MESSAGE));
    }
    if let Some(unsafety) = sig
        .safety
        .as_ref()
        .filter(|safety| ident_eq(safety, "unsafe"))
    {
        return Err(Error::new_spanned(
            unsafety,
            "implementing the method `drop` is not unsafe",
        ));
    }
    Ok(())
}

/// Whether `arg` is a receiver typed `...Pin<&mut Self>`.
fn is_pinned_receiver(arg: &FnArg) -> bool {
    let Some((_, ty)) = arg
        .receiver
        .as_ref()
        .and_then(|receiver| receiver.ty.as_ref())
    else {
        return false;
    };
    let Some(segments) = path_segments(ty) else {
        return false;
    };
    let Some((last, Some(arguments))) = segments.last() else {
        return false;
    };
    let [(argument, _)] = &split_commas(arguments)[..] else {
        return false;
    };
    let reference = match argument {
        [TokenTree::Punct(ampersand), TokenTree::Punct(apostrophe), TokenTree::Ident(_), rest @ ..]
            if ampersand.as_char() == '&' && apostrophe.as_char() == '\'' =>
        {
            rest
        }
        [TokenTree::Punct(ampersand), rest @ ..] if ampersand.as_char() == '&' => rest,
        _ => return false,
    };
    ident_eq(last, "Pin")
        && matches!(reference, [TokenTree::Ident(mutability), TokenTree::Ident(self_ty)]
            if ident_eq(mutability, "mut") && ident_eq(self_ty, "Self"))
}

/// Rewrites a validated block into an impl of the hidden `PinnedDrop` whose `drop` calls `__drop_inner`.
fn expand_impl(item: &ImplBlock, krate: &CratePath) -> TokenStream {
    let (trait_path, for_token) = item
        .trait_
        .as_ref()
        .expect("internal error: a validated inherent impl");
    let span = Span::call_site().located_at(trait_path[0].span());
    let krate = krate.at(span);
    let trait_path = quote_spanned!(span=> #krate::__private::PinnedDrop);
    let Some(ImplItem::Fn(method)) = item.items.first() else {
        panic!("internal error: a validated impl whose first item is no method");
    };
    let method = drop_method(method, &item.generics, &item.self_ty);

    let attrs = &item.attrs;
    let header = item.impl_header();
    let self_ty = &item.self_ty[..];
    let where_clause = item.generics.where_tokens();
    let inner_attrs = &item.inner_attrs;
    let mut body = quote!(#inner_attrs #method);
    let mut braces = crate::syntax::Group::new(Delimiter::Brace, std::mem::take(&mut body));
    braces.set_span(item.brace_span());
    quote! {
        #attrs
        #[doc(hidden)]
        #header #trait_path #for_token #self_ty #where_clause #braces
    }
}

/// The user's `drop` as `unsafe fn drop`, which hands the pinned value to the user's body, moved
/// into a function `__drop_inner` with `Self` replaced.
fn drop_method(method: &ImplItemFn, generics: &Generics, self_ty: &[TokenTree]) -> TokenStream {
    let sig = &method.sig;
    let (arg, comma) = &sig.inputs[0];
    let receiver = arg
        .receiver
        .as_ref()
        .expect("internal error: drop() should have a receiver");
    let self_token = &receiver.self_token;
    let inputs = {
        let mut inputs = receiver.with_mutability(&arg.attrs, None);
        comma.to_tokens(&mut inputs);
        inputs
    };

    let drop_inner = inner_fn(method, self_ty, generics);
    // Called through a safe function pointer, to which a function that needs
    // `#[target_feature]`s does not coerce: the generated `Drop` impl must not
    // run such a routine without a check that the features are there.
    let routine = Ident::new(
        "__routine",
        Span::mixed_site().located_at(self_token.span()),
    );
    let unsafe_token = Ident::new("unsafe", Span::call_site().located_at(sig.fn_token.span()));
    let outer_attrs: Vec<&Attribute> = method
        .attrs
        .iter()
        .filter(|attr| !attr.is_inner() && is_inert(attr))
        .collect();
    let inner_attrs: Vec<&Attribute> = method
        .attrs
        .iter()
        .filter(|attr| attr.is_inner() && is_inert(attr))
        .collect();
    let vis = method.vis_and_defaultness();
    let signature = sig.with(
        Some(&unsafe_token),
        &sig.ident,
        &sig.generics,
        inputs,
        sig.output.clone(),
    );
    let call = quote_spanned! { self_token.span() =>
        let #routine: fn(_) = __drop_inner;
        #routine(#self_token);
    };
    let mut body =
        crate::syntax::Group::new(Delimiter::Brace, quote!(#inner_attrs #drop_inner #call));
    body.set_span(method.brace_span());
    quote!(#outer_attrs #vis #signature #body)
}

/// Whether `attr` may stay on the outer `unsafe fn drop` as well: documentation, lint levels and
/// `cfg`. Anything else, `#[target_feature]` above all, stays on the inner function only, which
/// then fails to coerce to the safe function pointer it is called through; `cfg_attr` may hide
/// any of them.
fn is_inert(attr: &Attribute) -> bool {
    ["doc", "allow", "warn", "deny", "forbid", "expect", "cfg"]
        .iter()
        .any(|name| attr.meta.is_exactly(name))
}

/// The user's `drop` as a free function `__drop_inner` with the impl's generics, taking
/// `__self` (or `mut __self`) in place of the typed receiver, with `Self` replaced.
fn inner_fn(method: &ImplItemFn, self_ty: &[TokenTree], generics: &Generics) -> TokenStream {
    let replace = ReplaceReceiver(self_ty);
    let sig = &method.sig;
    let (arg, comma) = &sig.inputs[0];
    let receiver = arg
        .receiver
        .as_ref()
        .expect("internal error: drop() should have a receiver");
    let Some((_, ty)) = &receiver.ty else {
        unreachable!("drop() should have a typed receiver");
    };
    let attrs = &arg.attrs;
    let mutability = &receiver.mutability;
    let self_ident = receiver_ident(receiver.self_token.span());
    let ty = replace.replaced_type(&ty.iter().cloned().collect());
    let mut inputs = quote!(#attrs #mutability #self_ident: #ty);
    comma.to_tokens(&mut inputs);
    let output = replace.replaced_type(&sig.output);
    let generics = replace.replaced_generics(generics);
    let ident = Ident::new("__drop_inner", Span::call_site());
    let safety = sig.safety.as_ref();
    let signature = sig.with(safety, &ident, &generics, inputs, output);

    let outer_attrs: Vec<&Attribute> = method
        .attrs
        .iter()
        .filter(|attr| !attr.is_inner())
        .collect();
    let inner_attrs: Vec<&Attribute> = method.attrs.iter().filter(|attr| attr.is_inner()).collect();
    let vis = &method.vis;
    let stmts = replace.replaced_block(&method.stmts);
    quote! {
        #[allow(clippy::missing_const_for_fn, clippy::needless_pass_by_value, clippy::single_call_fn)]
        #outer_attrs
        #vis #signature {
            #inner_attrs
            fn __drop_inner() {}
            #stmts
        }
    }
}

#[cfg(test)]
mod tests {
    use super::{attribute, validate_sig};
    use crate::syntax::{spaced, Error, ImplBlock, ImplItem, Span, TokenStream, TokenTree};

    fn lex(source: &str) -> TokenStream {
        source
            .parse()
            .unwrap_or_else(|err| panic!("`{source}` does not lex: {err}"))
    }

    /// `source` read as an impl block and printed back, so that spacing never decides a comparison.
    fn printed(source: &str) -> String {
        spaced(lex(source))
    }

    #[test]
    fn accepted_signatures() {
        for source in [
            "fn drop(self: Pin<&mut Self>)",
            "fn drop(self: Pin<&mut Self>) -> ()",
            "fn drop(mut self: Pin<&mut Self>)",
            "fn drop(self: core::pin::Pin<&mut Self>)",
            "fn drop(self: Pin<&'a mut Self>)",
            "const async extern \"C\" fn drop<T>(self: Pin<&mut Self>) where T: Copy",
        ] {
            let tokens: Vec<TokenTree> = lex(&format!("impl Foo {{ {source} {{}} }}"))
                .into_iter()
                .collect();
            let item = ImplBlock::read(&tokens).expect("an impl block");
            let Some(ImplItem::Fn(method)) = item.items.first() else {
                panic!("`{source}` is not read as a method");
            };
            let result = validate_sig(&method.sig);
            assert!(result.is_ok(), "`{source}` is rejected: {result:?}");
        }
    }

    #[test]
    fn expansion() {
        let cases = [
            (
                "impl<T> PinnedDrop for Foo<T> { fn drop(mut self: Pin<&mut Self>) { self.x = 0; } }",
                "#[doc(hidden)] impl<T> ::kelvane::__private::PinnedDrop for Foo<T> { \
                 unsafe fn drop(self: Pin<&mut Self>) { \
                 #[allow(clippy::missing_const_for_fn, clippy::needless_pass_by_value, clippy::single_call_fn)] \
                 fn __drop_inner<T>(mut __self: Pin<&mut Foo<T>>) { fn __drop_inner() {} __self.x = 0; } \
                 let __routine: fn(_) = __drop_inner; __routine(self); } }",
            ),
            (
                "#[cfg(all())] impl<T: Clone> PinnedDrop for Foo<T> where T: Copy { \
                 /// Doc.\n #[inline] fn drop<U>(self: core::pin::Pin<&mut Self>) -> () { Self::new(&self); } }",
                "#[cfg(all())] #[doc(hidden)] impl<T: Clone> ::kelvane::__private::PinnedDrop for Foo<T> where T: Copy { \
                 /// Doc.\n unsafe fn drop<U>(self: core::pin::Pin<&mut Self>) -> () { \
                 #[allow(clippy::missing_const_for_fn, clippy::needless_pass_by_value, clippy::single_call_fn)] \
                 /// Doc.\n #[inline] \
                 fn __drop_inner<T: Clone>(__self: core::pin::Pin<&mut Foo<T>>) -> () where T: Copy { \
                 fn __drop_inner() {} <Foo<T>>::new(&__self); } \
                 let __routine: fn(_) = __drop_inner; __routine(self); } }",
            ),
        ];
        for (input, expected) in cases {
            let output = attribute(&TokenStream::new(), lex(input));
            assert_eq!(spaced(output), printed(expected), "expanding `{input}`");
        }
    }

    #[test]
    fn placeholder_follows_an_error_for_path_self_types_only() {
        let placeholder =
            "impl<T: Clone> ::kelvane::__private::PinnedDrop for Foo<T> where T: Copy { \
                           unsafe fn drop(self: ::kelvane::__private::Pin<&mut Self>) {} }";
        let cases = [
            (
                "impl<T: Clone> PinnedDrop for Foo<T> where T: Copy {}",
                true,
            ),
            (
                "impl<T: Clone> Drop for Foo<T> where T: Copy { fn drop(&mut self) {} }",
                true,
            ),
            (
                "impl PinnedDrop for &Foo { fn drop(self: Pin<&mut Self>) {} }",
                false,
            ),
        ];
        for (input, has_placeholder) in cases {
            let output = spaced(attribute(&TokenStream::new(), lex(input)));
            assert!(
                output.starts_with(": : core : : compile_error !"),
                "`{input}` gives `{output}`"
            );
            assert_eq!(
                output.ends_with(&printed(placeholder)),
                has_placeholder,
                "`{input}` gives `{output}`"
            );
            assert_eq!(
                output.matches("compile_error").count(),
                1,
                "`{input}` gives `{output}`"
            );
        }
    }

    #[test]
    fn crate_argument() {
        let valid = "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }";
        let empty = "impl PinnedDrop for Foo {}";
        let expanded = "#[doc(hidden)] impl kv::__private::PinnedDrop for Foo { \
                        unsafe fn drop(self: Pin<&mut Self>) { \
                        #[allow(clippy::missing_const_for_fn, clippy::needless_pass_by_value, clippy::single_call_fn)] \
                        fn __drop_inner(__self: Pin<&mut Foo>) { fn __drop_inner() {} } \
                        let __routine: fn(_) = __drop_inner; __routine(self); } }";
        // The placeholder after an error names the given path, or `::kelvane` when the
        // arguments themselves are wrong.
        let placeholder = |krate: &str| {
            format!(
                "impl {krate}::__private::PinnedDrop for Foo {{ \
                 unsafe fn drop(self: {krate}::__private::Pin<&mut Self>) {{}} }}"
            )
        };
        let failed = |message: &str, krate: &str| {
            let mut tokens = Error::new(Span::call_site(), message).into_compile_error();
            tokens.extend(lex(&placeholder(krate)));
            spaced(tokens)
        };
        let cases = [
            ("crate = kv", valid, printed(expanded)),
            ("crate = \"kv\",", valid, printed(expanded)),
            (
                "crate = kv",
                empty,
                failed("not all trait items implemented, missing: `drop`", "kv"),
            ),
            (
                "crate = kv, foo",
                valid,
                failed("unexpected argument: `foo`", "::kelvane"),
            ),
            (
                "foo, crate = kv",
                valid,
                failed("unexpected argument: `foo , crate = kv`", "::kelvane"),
            ),
            (
                "crate = kv, crate = kv",
                valid,
                failed("duplicate `crate` argument", "::kelvane"),
            ),
        ];
        for (args, input, expected) in cases {
            let args: TokenStream = args.parse().expect("test arguments lex");
            let output = attribute(&args, lex(input));
            assert_eq!(spaced(output), expected, "`{args}` on `{input}`");
        }
    }
}
